// Copies of the program on one suite folder write the same files at the same time. Here two to
// four writer processes write disjoint keys into one file, each key once, so that a record that
// one of them writes over stays lost; in one case the polling program's stand-in takes and frees
// requests meanwhile, without a lock, so that free requests are reused by the writers, and in
// another a reader reads the file all along. Every record a writer was told is written must be in
// the file in the end, or have been taken by the polling program; a write answered with failure
// is counted, and each must have its line in "FileErrors.txt". Two writers also make the same new
// files at the same instant, many times: both succeed. Each runs on every file system of
// file_systems.h. VT_RACE_KEYS sets the keys each of two writers writes (1000 on the local disk,
// 200 elsewhere), VT_RACE_WRITES the writes of the cases with more writers (400), VT_NEW_FILE_ROUNDS the new
// files (long runs by hand), and VT_SHARED_FILES_DIR the folder the files are made in on the local disk
// (another file system).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sharedfiles/file_systems.h"
#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "sharedfiles/shared_records.h"
#include "sharedfiles/writer_process.h"
#include "support/record_lists.h"
#include "support/scratch_folder.h"

namespace sf = shared_files;

namespace {

namespace fs = std::filesystem;

// The keys each line of the reports names after `word`.
std::multiset<std::uint32_t> Keys(const std::vector<std::string>& lines, const std::string& word) {
    std::multiset<std::uint32_t> keys;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string first;
        std::uint32_t key = 0;
        if (in >> first >> key && first == word) keys.insert(key);
    }
    return keys;
}

// The requests in use that a reader walking the heads finds, and whether the walk ends at the
// end of the file.
struct KeyedContents {
    std::multiset<std::uint32_t> inUse;
    bool whole = true;
};

KeyedContents ReadKeyed(const std::string& path) {
    KeyedContents c;
    c.whole = sf::WalkRequests(vt_test::ReadBytes(path),
                               [&](std::size_t, bool inUse, std::optional<std::uint32_t> key) {
                                   if (inUse && key) c.inUse.insert(*key);
                               });
    return c;
}

// The keys whose records the program's reader finds in a tagged file; none when it refuses it.
std::optional<std::set<std::uint32_t>> ReadTagged(const std::string& path, std::uint32_t keys) {
    std::vector<vt_test::TaggedKey> wanted;
    for (std::uint32_t k = 0; k < keys; ++k) wanted.push_back({sf::TypeOf(k), sf::TagOf(k)});
    const auto contents = vt_test::ReadTaggedRecords(path, wanted, sf::kValueSize);
    if (!contents) return std::nullopt;
    std::set<std::uint32_t> found;
    for (std::uint32_t k = 0; k < keys; ++k) {
        const auto it = contents->find(wanted[k]);
        if (it != contents->end() && it->second == sf::ValueRecord(k, 1)) found.insert(k);
    }
    return found;
}

struct RaceCase {
    const char* legend;
    const char* scenario;  // of the writer
    const char* fileName;
    int writers;
    std::uint32_t keysEach;
    bool poller;  // the polling program takes and frees requests meanwhile
    bool reader;  // a reader reads the tagged file all along
};

struct Tally {
    std::size_t confirmed = 0;
    std::size_t found = 0;
    std::size_t taken = 0;
    std::size_t lost = 0;
    std::size_t failedTries = 0;
    std::size_t twice = 0;              // keys in use more than once
    std::map<int, std::size_t> causes;  // of the failed writes
    std::size_t logged = 0;             // lines of "FileErrors.txt"
    std::size_t refused = 0;            // reads that the reader refused, or that found fewer records
    std::size_t held = 0;               // reads given up on a file the writers held
    bool readable = true;
};

// The causes of failed writes and how many had each: "cause 2: 3, cause 5: 1".
std::string Causes(const std::map<int, std::size_t>& causes) {
    std::string text;
    for (const auto& [cause, n] : causes)
        text += (text.empty() ? "" : ", ") + std::string("cause ") + std::to_string(cause) + ": " +
                std::to_string(n);
    return text;
}

// The lines of the log of failed opens and writes in `folder`.
std::size_t LoggedLines(const fs::path& folder) {
    std::ifstream in(folder / "FileErrors.txt");
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// The copies left behind in `folder`: names that a writer's copy has ("<name>.tmp<n>_<n>").
std::size_t LeftOver(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
}

Tally Race(const RaceCase& c, const sf::Place& place, const fs::path& folder, const fs::path& logs) {
    const std::string path = (folder / c.fileName).string();
    const std::uint32_t keys = static_cast<std::uint32_t>(c.writers) * c.keysEach;
    std::vector<std::unique_ptr<sf::WriterProcess>> writers;
    std::vector<sf::WriterProcess*> all, awaited;
    // The retry of a held file waits 10 ms instead of 500, so that the run stays short; the
    // writers pause a little after each write, as people between two saves do.
    for (int w = 0; w < c.writers; ++w) {
        writers.push_back(std::make_unique<sf::WriterProcess>(place.Args(
            {c.scenario, path, "--first", std::to_string(w * c.keysEach), "--count",
             std::to_string(c.keysEach), "--wait-ms", "25", "--pause-us", "200", "--cwd", logs.string()})));
        awaited.push_back(writers.back().get());
    }
    std::unique_ptr<sf::WriterProcess> poller, reader;
    if (c.poller) poller = std::make_unique<sf::WriterProcess>(std::vector<std::string>{"poller", path});
    if (c.reader)
        reader = std::make_unique<sf::WriterProcess>(place.Args(
            {"reader", path, "--count", std::to_string(keys), "--wait-ms", "25", "--cwd", logs.string()}));
    for (auto& w : writers) all.push_back(w.get());
    if (poller) all.push_back(poller.get());
    if (reader) all.push_back(reader.get());
    for (sf::WriterProcess* w : all) EXPECT_TRUE(w->Started());

    sf::DrainUntilEnded(all, awaited);
    if (poller) poller->Kill();
    if (reader) reader->Kill();

    Tally t;
    if (reader) {
        for (const std::string& line : reader->Lines()) {
            if (line == "refused" || line.starts_with("shrank")) ++t.refused;
            if (line == "held") ++t.held;
        }
    }
    t.logged = LoggedLines(logs);
    std::multiset<std::uint32_t> confirmed;
    for (auto& w : writers) {
        EXPECT_EQ(w->Finish(), 0);
        const auto ok = Keys(w->Lines(), "ok");
        confirmed.insert(ok.begin(), ok.end());
        t.failedTries += Keys(w->Lines(), "failed").size();
        for (const std::string& line : w->Lines())
            if (const std::size_t at = line.find(" cause:");
                line.starts_with("failed") && at != std::string::npos)
                ++t.causes[std::atoi(line.c_str() + at + 7)];
    }
    const std::multiset<std::uint32_t> taken =
        poller ? Keys(poller->Lines(), "took") : std::multiset<std::uint32_t>{};
    std::set<std::uint32_t> found;
    if (std::string(c.scenario) == "keyed") {
        const KeyedContents contents = ReadKeyed(path);
        t.readable = contents.whole;
        for (std::uint32_t k : contents.inUse) {
            if (contents.inUse.count(k) > 1) ++t.twice;
            found.insert(k);
        }
    } else {
        const auto read = ReadTagged(path, keys);
        t.readable = read.has_value();
        if (read) found = *read;
    }
    t.confirmed = std::set<std::uint32_t>(confirmed.begin(), confirmed.end()).size();
    t.found = found.size();
    t.taken = std::set<std::uint32_t>(taken.begin(), taken.end()).size();
    for (std::uint32_t k : std::set<std::uint32_t>(confirmed.begin(), confirmed.end()))
        if (!found.count(k) && !taken.count(k)) ++t.lost;
    EXPECT_EQ(confirmed.size(), keys) << "every key is confirmed once";
    return t;
}

class ConcurrentWritersTest : public ::testing::TestWithParam<sf::PlaceKind> {};

TEST_P(ConcurrentWritersTest, NoRecordThatAWriterWasToldIsWrittenGetsLost) {
    vt_test::ScratchFolder scratch(false, "vt_race");
    const sf::Place place(GetParam(), scratch.Path());
    if (!place.Skip().empty()) GTEST_SKIP() << place.Skip();
    ASSERT_EQ(place.Failed(), "");
    // The local disk takes the long runs of two writers; the other file systems shorter ones, so
    // that every run stays short.
    const bool local = GetParam() == sf::PlaceKind::kLocal;
    const auto keyedKeys = static_cast<std::uint32_t>(sf::EnvNumber("VT_RACE_KEYS", local ? 1000 : 200));
    const std::uint32_t taggedKeys = std::min<std::uint32_t>(keyedKeys / 2, sf::kTaggedKeys / 2);
    const auto writes = static_cast<std::uint32_t>(sf::EnvNumber("VT_RACE_WRITES", 400));
    const RaceCase cases[] = {
        {"keyed record file", "keyed", "remoterequest.001", 2, keyedKeys, false, false},
        {"keyed, requests taken and freed meanwhile", "keyed", "remoterequest.001", 2, keyedKeys, true,
         false},
        {"tagged record file", "tagged", "ALRM0001.dat", 2, taggedKeys, false, false},
        {"keyed, 3 writers, taken and freed", "keyed", "remoterequest.001", 3, writes / 3, true, false},
        {"tagged, 4 writers and a reader", "tagged", "ALRM0001.dat", 4,
         std::min<std::uint32_t>(writes / 4, sf::kTaggedKeys / 4), false, true},
    };
    std::cout << sf::PlaceName(GetParam()) << '\n'
              << std::left << std::setw(44) << "case" << std::right << std::setw(10) << "confirmed"
              << std::setw(8) << "found" << std::setw(8) << "taken" << std::setw(7) << "lost" << std::setw(8)
              << "twice" << std::setw(8) << "failed" << std::setw(8) << "logged" << std::setw(8) << "refused"
              << std::setw(6) << "held\n";
    int index = 0;
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = place.Root() / ("case" + std::to_string(index));
        const fs::path logs = scratch.Path() / ("logs" + std::to_string(index++));
        fs::create_directories(folder);
        fs::create_directories(logs);
        const Tally t = Race(c, place, folder, logs);
        std::cout << std::left << std::setw(44) << c.legend << std::right << std::setw(10) << t.confirmed
                  << std::setw(8) << t.found << std::setw(8) << t.taken << std::setw(7) << t.lost
                  << std::setw(8) << t.twice << std::setw(8) << t.failedTries << std::setw(8) << t.logged
                  << std::setw(8) << t.refused << std::setw(6) << t.held << "  " << Causes(t.causes) << '\n';
        EXPECT_TRUE(t.readable);
        EXPECT_EQ(t.lost, 0u);
        EXPECT_EQ(t.twice, 0u);
        // The writers wait for each other 1.5 s at most here (the program half a minute): a write
        // that gave up on a file the others held that long (a machine under load) is told apart.
        auto count = [&](int cause) { return t.causes.count(cause) ? t.causes.at(cause) : 0; };
        const std::size_t heldTooLong = count(kCauseLockViolation) + count(kCauseSharingViolation);
        EXPECT_EQ(t.failedTries - heldTooLong, 0u) << "writes answered with failure";
        EXPECT_GE(t.logged, t.failedTries) << "a failed write without its line in FileErrors.txt";
        EXPECT_EQ(t.refused, 0u) << "reads refused, or finding fewer records than before";
        EXPECT_EQ(LeftOver(folder), 0u) << "copies left behind";
    }
}

// Two writers make the same new files, each file at the same instant: one of them makes it, the
// other writes its record into the file the first made. Neither write fails, nothing is lost.
TEST_P(ConcurrentWritersTest, TwoWritersMakingOneNewFileBothSucceed) {
    vt_test::ScratchFolder scratch(false, "vt_new");
    const sf::Place place(GetParam(), scratch.Path());
    if (!place.Skip().empty()) GTEST_SKIP() << place.Skip();
    ASSERT_EQ(place.Failed(), "");
    const auto rounds = static_cast<std::uint32_t>(sf::EnvNumber("VT_NEW_FILE_ROUNDS", 200));
    const fs::path logs = scratch.Path() / "logs";
    fs::create_directories(logs);
    const std::string prefix = (place.Root() / "NEW").string();
    sf::WriterProcess a(
        place.Args({"newfiles", prefix, "--first", "0", "--peer", "1", "--start", "0", "--count",
                    std::to_string(rounds), "--wait-ms", "25", "--cwd", logs.string()}));
    sf::WriterProcess b(
        place.Args({"newfiles", prefix, "--first", "1", "--peer", "0", "--start", "0", "--count",
                    std::to_string(rounds), "--wait-ms", "25", "--cwd", logs.string()}));
    sf::DrainUntilEnded({&a, &b}, {&a, &b});
    EXPECT_EQ(a.Finish(), 0);
    EXPECT_EQ(b.Finish(), 0);
    std::size_t failed = 0, stuck = 0;
    for (const sf::WriterProcess* w : {&a, &b}) {
        failed += Keys(w->Lines(), "failed").size();
        stuck += Keys(w->Lines(), "stuck").size();
    }
    // Each file holds both records; the files are read as the program reads them.
    std::size_t lost = 0, unreadable = 0;
    for (std::uint32_t i = 0; i < rounds; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, ".%05u", i);
        const auto found = ReadTagged(prefix + name, 2);
        if (!found)
            ++unreadable;
        else
            lost += 2 - found->size();
    }
    const std::size_t logged = LoggedLines(logs);
    const std::size_t left = LeftOver(place.Root());
    std::cout << sf::PlaceName(GetParam()) << ": " << rounds
              << " new files by two writers at once: " << failed << " failed, " << logged << " logged, "
              << lost << " lost, " << unreadable << " unreadable, " << stuck << " stuck, " << left
              << " copies left\n";
    EXPECT_EQ(failed, 0u);
    EXPECT_GE(logged, failed) << "a failed write without its line in FileErrors.txt";
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(unreadable, 0u);
    EXPECT_EQ(stuck, 0u);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, ConcurrentWritersTest, ::testing::ValuesIn(sf::kAllPlaces),
                         [](const auto& info) { return std::string(sf::PlaceName(info.param)); });

}  // namespace
