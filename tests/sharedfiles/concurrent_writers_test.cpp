// Copies of the program on one suite folder write the same files at the same time. Here two
// writer processes write disjoint keys into one file, each key once, so that a record that one
// of them writes over stays lost; in one case the polling program's stand-in takes and frees
// requests meanwhile, without a lock, so that free requests are reused by both writers. Every
// record a writer was told is written must be in the file in the end, or have been taken by the
// polling program. VT_RACE_KEYS sets the keys each writer writes (long runs by hand), and
// VT_SHARED_FILES_DIR the folder the files are made in (another file system).
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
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
};

struct Tally {
    std::size_t confirmed = 0;
    std::size_t found = 0;
    std::size_t taken = 0;
    std::size_t lost = 0;
    std::size_t failedTries = 0;
    std::size_t twice = 0;  // keys in use more than once
    bool readable = true;
};

Tally Race(const RaceCase& c, const fs::path& folder) {
    const std::string path = (folder / c.fileName).string();
    std::vector<std::unique_ptr<sf::WriterProcess>> writers;
    std::vector<sf::WriterProcess*> all, awaited;
    // The retry of a held file waits 2 ms instead of 500, so that the run stays short; the
    // writers pause a little after each write, as people between two saves do.
    for (int w = 0; w < c.writers; ++w) {
        writers.push_back(std::make_unique<sf::WriterProcess>(std::vector<std::string>{
            c.scenario, path, "--first", std::to_string(w * c.keysEach), "--count",
            std::to_string(c.keysEach), "--wait-ms", "2", "--pause-us", "200", "--cwd", folder.string()}));
        awaited.push_back(writers.back().get());
    }
    std::unique_ptr<sf::WriterProcess> poller;
    if (c.poller) poller = std::make_unique<sf::WriterProcess>(std::vector<std::string>{"poller", path});
    for (auto& w : writers) all.push_back(w.get());
    if (poller) all.push_back(poller.get());
    for (sf::WriterProcess* w : all) EXPECT_TRUE(w->Started());

    sf::DrainUntilEnded(all, awaited);
    if (poller) poller->Kill();

    Tally t;
    std::multiset<std::uint32_t> confirmed;
    for (auto& w : writers) {
        EXPECT_EQ(w->Finish(), 0);
        const auto ok = Keys(w->Lines(), "ok");
        confirmed.insert(ok.begin(), ok.end());
        t.failedTries += Keys(w->Lines(), "failed").size();
    }
    const std::multiset<std::uint32_t> taken =
        poller ? Keys(poller->Lines(), "took") : std::multiset<std::uint32_t>{};
    const std::uint32_t keys = static_cast<std::uint32_t>(c.writers) * c.keysEach;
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

TEST(ConcurrentWritersTest, NoRecordThatAWriterWasToldIsWrittenGetsLost) {
    const auto keyedKeys = static_cast<std::uint32_t>(sf::EnvNumber("VT_RACE_KEYS", 1000));
    const std::uint32_t taggedKeys = std::min<std::uint32_t>(keyedKeys / 2, sf::kTaggedKeys / 2);
    const RaceCase cases[] = {
        {"keyed record file", "keyed", "remoterequest.001", 2, keyedKeys, false},
        {"keyed, requests taken and freed meanwhile", "keyed", "remoterequest.001", 2, keyedKeys, true},
        {"tagged record file", "tagged", "ALRM0001.dat", 2, taggedKeys, false},
    };
    const char* where = std::getenv("VT_SHARED_FILES_DIR");
    std::cout << std::left << std::setw(44) << "case" << std::right << std::setw(10) << "confirmed"
              << std::setw(8) << "found" << std::setw(8) << "taken" << std::setw(7) << "lost" << std::setw(8)
              << "twice" << std::setw(14) << "lock retries\n";
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.legend);
        vt_test::ScratchFolder scratch(false, "vt_race");
        const fs::path folder =
            where && *where ? fs::path(where) / scratch.Path().filename() : scratch.Path();
        fs::create_directories(folder);
        const Tally t = Race(c, folder);
        std::cout << std::left << std::setw(44) << c.legend << std::right << std::setw(10) << t.confirmed
                  << std::setw(8) << t.found << std::setw(8) << t.taken << std::setw(7) << t.lost
                  << std::setw(8) << t.twice << std::setw(13) << t.failedTries << '\n';
        EXPECT_TRUE(t.readable);
        EXPECT_EQ(t.lost, 0u);
        EXPECT_EQ(t.twice, 0u);
        if (where && *where) fs::remove_all(folder);
    }
}

}  // namespace
