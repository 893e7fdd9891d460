// A program can be killed at any instant of a write, inside its sync too. Here a writer process
// writes one file again and again and is killed with SIGKILL at a random instant, hundreds of
// times; after each kill the file is read as the program reads it, written once more as the
// program's next write would, and read again. Nothing may be lost, left behind or left half new:
//   - the file is never refused by the reader;
//   - every write the writer was told is written is still there (or a later one);
//   - a list of records written together holds all its old values or all its new ones;
//   - no temporary file outlives the next write in the folder.
// The four files: a tagged record file replaced by a new copy on each write (large, so that a
// kill lands in its sync), a tagged record file with a second name (written in place; not on a
// file system without hard links), the polling program's keyed request file, from which requests
// are taken and freed meanwhile, and new tagged record files, made one after the other (each
// either whole or not there). Each runs on every file system of file_systems.h.
// VT_KILL_COUNT sets the kills of each file (100 on the local disk, 30 elsewhere) and VT_KILL_SEED the seed
// (long runs by hand); VT_SHARED_FILES_DIR the folder the files are made in on the local disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sharedfiles/file_systems.h"
#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/shared_records.h"
#include "sharedfiles/writer_process.h"
#include "support/record_lists.h"
#include "support/scratch_folder.h"

namespace sf = shared_files;

namespace {

namespace fs = std::filesystem;

// "ok <key> <value>" lines: the last value confirmed for each key.
std::map<std::uint32_t, std::uint32_t> Confirmed(const std::vector<std::string>& lines) {
    std::map<std::uint32_t, std::uint32_t> last;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        std::uint32_t key = 0, value = 0;
        if (in >> word >> key && word == "ok") {
            if (!(in >> value)) value = 1;
            last[key] = std::max(last[key], value);
        }
    }
    return last;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

using Rec = vt_test::TaggedRecord;

bool WriteTagged(const std::string& path, std::vector<Rec> records) {
    return vt_test::WriteTaggedRecords(path, std::move(records));
}

// The data the program's reader gives for each (type, tag); none when it refuses the file.
std::optional<vt_test::TaggedContents> ReadTagged(const std::string& path,
                                                  const std::vector<vt_test::TaggedKey>& keys) {
    return vt_test::ReadTaggedRecords(path, keys, sf::kListBigSize);
}

// What the file holds after a kill, as its scenario reads it.
struct Look {
    bool readable = true;
    bool halfNew = false;
    std::map<std::uint32_t, std::uint32_t> values;  // by key, as the reader finds them
};

// One file, the writer that writes it and the program's next write after a kill.
struct Scenario {
    const char* legend = "";
    std::string path;
    std::vector<std::string> names;  // the folder's names, temporaries aside
    std::string ownPrefix;           // and those that begin with this, but for copies
    std::function<void()> prepare;   // makes the file before the first kill
    std::function<std::vector<std::string>(std::uint32_t next)> writer;  // arguments from `next` on
    std::function<Look()> look;
    std::function<bool(int kill)> nextWrite;
    std::function<void(Look&, std::map<std::uint32_t, std::uint32_t>& taken)> between;  // after a kill
    bool byKey = false;  // confirmed keys, each once (else values that grow)
    bool needsLinks = false;
};

constexpr std::uint32_t kValueKeys = 4;
// The keys of the requests that the test itself writes, apart from the writer's.
constexpr std::uint32_t kParentKeys = 0xF0000000u;

Scenario Replaced(const fs::path& folder) {
    const std::string path = (folder / "ALRM0001.dat").string();
    Scenario s;
    s.legend = "replaced by a new copy";
    s.path = path;
    s.names = {"ALRM0001.dat"};
    s.prepare = [path] {
        std::vector<Rec> records = {{sf::kPaddingType, 0, sf::Bytes(60000, 'p')}};
        for (std::uint32_t k = 0; k < kValueKeys; ++k)
            records.push_back({sf::TypeOf(k), sf::TagOf(k), sf::ValueRecord(k, 0)});
        for (std::uint8_t t = 1; t <= 8; ++t) records.push_back({sf::kPaddingType, t, sf::Bytes(60000, 'q')});
        ASSERT_TRUE(WriteTagged(path, records));
    };
    s.writer = [path](std::uint32_t next) {
        return std::vector<std::string>{"values",  path,
                                        "--first", "0",
                                        "--count", std::to_string(kValueKeys),
                                        "--start", std::to_string(next)};
    };
    s.look = [path] {
        std::vector<std::pair<int, int>> keys;
        for (std::uint32_t k = 0; k < kValueKeys; ++k) keys.push_back({sf::TypeOf(k), sf::TagOf(k)});
        Look l;
        const auto found = ReadTagged(path, keys);
        l.readable = found.has_value();
        if (found)
            for (const auto& [key, data] : *found)
                if (data.size() == sf::kValueSize) l.values[vt::le::U32(data, 0)] = vt::le::U32(data, 4);
        return l;
    };
    s.nextWrite = [path](int kill) {
        return WriteTagged(path, {{150, static_cast<std::uint8_t>(kill),
                                   sf::ValueRecord(9999, static_cast<std::uint32_t>(kill))}});
    };
    s.byKey = false;
    return s;
}

Scenario InPlaceList(const fs::path& folder) {
    const std::string path = (folder / "ALRM0001.dat").string();
    const std::string second = (folder / "ALRM0002.dat").string();
    Scenario s;
    s.legend = "written in place (a second name)";
    s.path = path;
    s.names = {"ALRM0001.dat", "ALRM0002.dat"};
    s.prepare = [path, second] {
        std::vector<Rec> records = {{sf::kPaddingType, 0, sf::Bytes(20000, 'p')}};
        for (std::uint8_t tag = 1; tag <= 3; ++tag)
            records.push_back({sf::kListType, tag, sf::ListRecord(tag, 0)});
        ASSERT_TRUE(WriteTagged(path, records));
        fs::create_hard_link(path, second);
    };
    s.needsLinks = true;
    s.writer = [path](std::uint32_t next) {
        return std::vector<std::string>{"list", path, "--start", std::to_string(next)};
    };
    s.look = [path] {
        Look l;
        const auto found = ReadTagged(path, {{sf::kListType, 1}, {sf::kListType, 2}, {sf::kListType, 3}});
        l.readable = found.has_value();
        if (!found) return l;
        std::set<std::optional<std::uint32_t>> seen;
        for (std::uint8_t tag = 1; tag <= 3; ++tag) {
            const auto it = found->find({sf::kListType, tag});
            seen.insert(it == found->end() ? std::nullopt : sf::ListValue(tag, it->second));
        }
        l.halfNew = seen.size() != 1 || !*seen.begin();
        if (seen.size() == 1 && *seen.begin()) l.values[0] = **seen.begin();
        return l;
    };
    s.nextWrite = [path](int kill) {
        return WriteTagged(path,
                           {{sf::kListType, 9, sf::ValueRecord(9999, static_cast<std::uint32_t>(kill))}});
    };
    s.byKey = false;
    return s;
}

Scenario KeyedRequests(const fs::path& folder) {
    const std::string path = (folder / "remoterequest.001").string();
    Scenario s;
    s.legend = "keyed requests, some taken and freed";
    s.path = path;
    s.names = {"remoterequest.001"};
    s.prepare = [] {};
    s.writer = [path](std::uint32_t next) {
        return std::vector<std::string>{"keyed", path, "--first", std::to_string(next), "--count", "1000000"};
    };
    s.look = [path] {
        Look l;
        // A request cut short at the end (an append that a kill cut) ends the walk: the requests
        // in front of it are still read, and the next write cuts it off.
        sf::WalkRequests(vt_test::ReadBytes(path),
                         [&](std::size_t, bool inUse, std::optional<std::uint32_t> key) {
                             if (inUse && key) l.values[*key] = 1;
                         });
        return l;
    };
    s.nextWrite = [path](int kill) {
        CKeyedRecordFile file(path.c_str(), nullptr, nullptr);
        sf::Bytes request = sf::Request(kParentKeys + static_cast<std::uint32_t>(kill));
        return file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0) == 1;
    };
    // The polling program takes every other request in use and frees it where it stands.
    s.between = [path](Look& l, std::map<std::uint32_t, std::uint32_t>& taken) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        bool take = false;
        sf::WalkRequests(vt_test::ReadBytes(path),
                         [&](std::size_t at, bool inUse, std::optional<std::uint32_t> key) {
                             if (!inUse || !key || *key >= kParentKeys || !(take = !take)) return;
                             taken[*key] = 1;
                             l.values.erase(*key);
                             const std::uint8_t kind = CKeyedRecordFile::kKindFree;
                             EXPECT_EQ(::pwrite(fd, &kind, 1, static_cast<off_t>(at)), 1);
                         });
        ::close(fd);
    };
    s.byKey = true;
    return s;
}

std::string NewFileName(const std::string& prefix, std::uint32_t index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%05u", index);
    return prefix + digits;
}

Scenario NewFiles(const fs::path& folder) {
    const std::string prefix = (folder / "NEW").string();
    Scenario s;
    s.legend = "new files, one after the other";
    s.path = NewFileName(prefix, 0);
    s.ownPrefix = "NEW";
    s.prepare = [] {};
    s.writer = [prefix](std::uint32_t next) {
        return std::vector<std::string>{"newfiles",           prefix,    "--start",
                                        std::to_string(next), "--count", "99999"};
    };
    // Every file there is whole: the reader takes it, with its record.
    s.look = [folder] {
        Look l;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with("NEW") || name.find(".tmp") != std::string::npos) continue;
            const auto found = ReadTagged(e.path().string(), {{sf::TypeOf(0), sf::TagOf(0)}});
            if (!found) {
                l.readable = false;
                continue;
            }
            if (!name.starts_with("NEW.")) continue;  // the next writes' own files
            const auto it = found->find({sf::TypeOf(0), sf::TagOf(0)});
            if (it != found->end() && it->second == sf::ValueRecord(0, 1))
                l.values[static_cast<std::uint32_t>(std::stoul(name.substr(4)))] = 1;
        }
        return l;
    };
    s.nextWrite = [prefix](int kill) {
        return WriteTagged(NewFileName(prefix + "X", static_cast<std::uint32_t>(kill)),
                           {{sf::TypeOf(0), sf::TagOf(0), sf::ValueRecord(0, 1)}});
    };
    s.byKey = true;
    return s;
}

struct Tally {
    int kills = 0;
    int unreadable = 0;
    int lost = 0;
    int halfNew = 0;
    int tempsAfterKill = 0;
    int tempsAfterNext = 0;
    int nextFailed = 0;
    std::string first;  // the first fault seen

    void Fault(int kill, const std::string& what) {
        if (first.empty()) first = "kill " + std::to_string(kill) + ": " + what;
    }
};

bool Own(const Scenario& s, const std::string& name) {
    if (std::find(s.names.begin(), s.names.end(), name) != s.names.end()) return true;
    return !s.ownPrefix.empty() && name.starts_with(s.ownPrefix) && name.find(".tmp") == std::string::npos;
}

// The temporaries in the folder: every name but the scenario's own.
int Temporaries(const Scenario& s, const fs::path& folder) {
    int n = 0;
    for (const std::string& name : Names(folder))
        if (!Own(s, name)) ++n;
    return n;
}

// Confirmed writes that the file no longer holds: a key missing (and not taken by the polling
// program), or a value below the last one confirmed.
int Lost(const Scenario& s, const Look& l, const std::map<std::uint32_t, std::uint32_t>& confirmed,
         const std::map<std::uint32_t, std::uint32_t>& taken) {
    int lost = 0;
    for (const auto& [key, value] : confirmed) {
        if (taken.count(key)) continue;
        const auto it = l.values.find(key);
        if (it == l.values.end() || (!s.byKey && it->second < value)) ++lost;
    }
    return lost;
}

Tally KillRuns(const Scenario& s, const sf::Place& place, const fs::path& folder, const fs::path& logs,
               int kills, std::mt19937& random) {
    Tally t;
    s.prepare();
    // How long one write takes here: the kills land anywhere within the first few writes.
    std::int64_t spanMicros = 0;
    {
        sf::WriterProcess w(place.Args(s.writer(1)));
        EXPECT_TRUE(w.WaitReady());
        const std::int64_t start = sf::NowMicros();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        w.Kill();
        const auto writes = std::count_if(w.Lines().begin(), w.Lines().end(),
                                          [](const std::string& l) { return l.starts_with("ok "); });
        spanMicros = 3 * (sf::NowMicros() - start) / std::max<std::int64_t>(1, writes);
    }
    std::map<std::uint32_t, std::uint32_t> confirmed, taken;
    if (!s.nextWrite(255)) ADD_FAILURE() << "the write after the calibration failed";
    // The writer goes on from beyond every key or value written so far, confirmed or not.
    std::uint32_t next = 2;
    auto beyond = [&](const std::map<std::uint32_t, std::uint32_t>& seen) {
        for (const auto& [key, value] : seen)
            if (key < kParentKeys) next = std::max(next, (s.byKey ? key : value) + 1);
    };
    beyond(s.look().values);
    for (int kill = 0; kill < kills; ++kill) {
        std::vector<std::string> args = place.Args(s.writer(next));
        args.insert(args.end(), {"--cwd", logs.string()});
        sf::WriterProcess w(args);
        if (!w.WaitReady()) {
            t.Fault(kill, "the writer did not start");
            break;
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, spanMicros)(random)));
        w.Kill();
        ++t.kills;
        for (const auto& [key, value] : Confirmed(w.Lines()))
            confirmed[key] = std::max(confirmed[key], value);

        // The file as a reader finds it right after the kill, and after the next write; each
        // fault counts once a kill.
        bool unreadable = false, halfNew = false;
        int lost = 0;
        auto judge = [&](const Look& l, const std::string& when) {
            const int missing = l.readable ? Lost(s, l, confirmed, taken) : 0;
            if (!l.readable) t.Fault(kill, when + "the reader refuses the file");
            if (l.halfNew) t.Fault(kill, when + "the list is half new");
            if (missing > 0) t.Fault(kill, when + "a confirmed write is lost");
            unreadable = unreadable || !l.readable;
            halfNew = halfNew || l.halfNew;
            lost = std::max(lost, missing);
        };
        t.tempsAfterKill += Temporaries(s, folder);
        Look l = s.look();
        judge(l, "");
        if (s.between) s.between(l, taken);

        if (!s.nextWrite(kill % 256)) {
            ++t.nextFailed;
            t.Fault(kill, "the next write failed");
        }
        if (const int left = Temporaries(s, folder); left > 0) {
            t.tempsAfterNext += left;
            t.Fault(kill, "temporary files are left after the next write");
            // The next kill counts only what it leaves itself.
            for (const std::string& name : Names(folder))
                if (!Own(s, name)) fs::remove(folder / name);
        }
        const Look after = s.look();
        judge(after, "after the next write: ");
        t.unreadable += unreadable ? 1 : 0;
        t.halfNew += halfNew ? 1 : 0;
        t.lost += lost;
        beyond(confirmed);
        beyond(taken);
        beyond(after.values);
    }
    return t;
}

class KilledWriterTest : public ::testing::TestWithParam<sf::PlaceKind> {};

TEST_P(KilledWriterTest, AKillAtAnyInstantLosesNothingAndLeavesNothingBehind) {
    // The local disk takes the long runs; the other file systems shorter ones.
    const int kills =
        static_cast<int>(sf::EnvNumber("VT_KILL_COUNT", GetParam() == sf::PlaceKind::kLocal ? 100 : 30));
    const auto seed = static_cast<unsigned>(sf::EnvNumber("VT_KILL_SEED", 1));
    std::mt19937 random(seed);
    // The test's own writes log into the scratch folder, as the writer's do into its "work".
    vt_test::ScratchFolder scratch(vt_test::ScratchFolder::kEnter, "vt_kill");
    const sf::Place place(GetParam(), scratch.Path());
    if (!place.Skip().empty()) GTEST_SKIP() << place.Skip();
    ASSERT_EQ(place.Failed(), "");
    const fs::path root = place.Root();
    const fs::path logs = scratch.Path() / "work";
    fs::create_directories(logs);
    const Scenario scenarios[] = {Replaced(root / "site"), InPlaceList(root / "site2"),
                                  KeyedRequests(root / "allusers"), NewFiles(root / "new")};
    std::cout << sf::PlaceName(GetParam()) << ", seed " << seed << ", " << kills << " kills a file\n"
              << std::left << std::setw(36) << "file" << std::right << std::setw(7) << "kills"
              << std::setw(12) << "unreadable" << std::setw(6) << "lost" << std::setw(10) << "half new"
              << std::setw(13) << "temps: kill" << std::setw(7) << "next" << std::setw(13) << "next failed\n";
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.legend);
        // A second name needs a hard link.
        if (s.needsLinks && GetParam() == sf::PlaceKind::kFuse) continue;
        fs::create_directories(fs::path(s.path).parent_path());
        const Tally t = KillRuns(s, place, fs::path(s.path).parent_path(), logs, kills, random);
        std::cout << std::left << std::setw(36) << s.legend << std::right << std::setw(7) << t.kills
                  << std::setw(12) << t.unreadable << std::setw(6) << t.lost << std::setw(10) << t.halfNew
                  << std::setw(13) << t.tempsAfterKill << std::setw(7) << t.tempsAfterNext << std::setw(12)
                  << t.nextFailed << '\n';
        EXPECT_EQ(t.kills, kills);
        EXPECT_EQ(t.unreadable, 0) << t.first;
        EXPECT_EQ(t.lost, 0) << t.first;
        EXPECT_EQ(t.halfNew, 0) << t.first;
        EXPECT_EQ(t.tempsAfterNext, 0) << t.first;
        EXPECT_EQ(t.nextFailed, 0) << t.first;
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KilledWriterTest, ::testing::ValuesIn(sf::kAllPlaces),
                         [](const auto& info) { return std::string(sf::PlaceName(info.param)); });

}  // namespace
