// A process can die between any two calls of a write in place. Here the write runs in a child
// process whose file calls kill it at each call in turn: before the call is made, and inside a
// write that crosses a page boundary, where a kill cuts a long write short; and the same at each
// call of the put-back of the write failing at its last call. The files include ones that an
// earlier crash left cut short, which a write first cuts back. A crash before the first byte is
// written leaves the file as it was. The file is then read as the program's readers read it,
// written once more and read again: the next write must succeed and every record of every write
// that answered success must be found whole. The records of one write are found all with their old
// data or all with their new data, never some of each, right after the crash as after the next
// write; and nothing that the cut write made beside the file is left after the next write. A file
// without a second name is replaced by a new copy, whose calls are crash points too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/replacement_file.h"
#include "suite/record_fixtures.h"
#include "support/record_lists.h"

using rectest::B;
using rectest::Bytes;
using rectest::KeyedImage;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

// A kill cuts a write only where the kernel goes from one page of the file to the next.
constexpr std::size_t kPage = 4096;

Bytes Filled(std::size_t n, char c) {
    return Bytes(n, static_cast<std::uint8_t>(c));
}

// One call of a write in place, as noted.
struct Call {
    std::string text;
    bool crossesPage = false;  // a write that crosses a page boundary
};

// The real calls, noted in order. The call numbered `dieAt` (from 1) kills the process: before
// the call is made or, with `inside`, once a write has put down its bytes up to the first page
// boundary it crosses. The calls numbered in `failAt` fail as a full disk fails them, a write
// once it has put down its bytes up to the first page boundary it crosses (a write within one
// page is made whole or not at all).
class ScriptedCalls : public IReplacementCalls {
public:
    int dieAt = 0;
    bool inside = false;
    bool named = false;  // copies are made with their names, as where no unnamed file can be made
    std::vector<int> failAt;
    std::vector<Call> calls;

    int Create(const char* path, mode_t mode) override {
        if (Due({"create"})) Die();
        if (Failing()) return Fail(ENOSPC);
        if (named) return ::open(path, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode);
        return IReplacementCalls::Create(path, mode);
    }
    int Link(int fd, const char* from, const char* to) override {
        if (Due({"link"})) Die();
        if (Failing()) return Fail(EIO);
        return IReplacementCalls::Link(fd, from, to);
    }
    int Remove(const char* path) override {
        if (Due({"remove"})) Die();
        return IReplacementCalls::Remove(path);
    }
    int ChangeOwner(int fd, uid_t owner, gid_t group) override {
        if (Due({"chown"})) Die();
        return IReplacementCalls::ChangeOwner(fd, owner, group);
    }
    int ChangeMode(int fd, mode_t mode) override {
        if (Due({"chmod"})) Die();
        if (Failing()) return Fail(EIO);
        return IReplacementCalls::ChangeMode(fd, mode);
    }
    int Rename(const char* from, const char* to) override {
        if (Due({"rename"})) Die();
        if (Failing()) return Fail(EIO);
        return IReplacementCalls::Rename(from, to);
    }
    int Reserve(int fd, off_t offset, off_t length) override {
        if (Due({"reserve " + Range(offset, length)})) Die();
        if (Failing()) return Fail(ENOSPC);
        return IReplacementCalls::Reserve(fd, offset, length);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t boundary = (at / kPage + 1) * kPage;
        const bool crosses = at + count > boundary;
        if (Due({"write " + Range(offset, static_cast<off_t>(count)), crosses})) {
            if (inside && crosses) static_cast<void>(::pwrite(fd, data, boundary - at, offset));
            Die();
        }
        if (Failing()) {
            if (crosses) static_cast<void>(::pwrite(fd, data, boundary - at, offset));
            return Fail(ENOSPC);
        }
        return IReplacementCalls::WriteAt(fd, data, count, offset);
    }
    int Truncate(int fd, off_t length) override {
        if (Due({"truncate " + std::to_string(length)})) Die();
        if (Failing()) return Fail(ENOSPC);
        return IReplacementCalls::Truncate(fd, length);
    }
    // A sync is a crash point like any other call, but flushes nothing: what a killed process
    // wrote is in the page cache for every later reader, so only the order of the calls counts.
    int Sync(int) override {
        if (Due({"sync"})) Die();
        if (Failing()) return Fail(EIO);
        return 0;
    }

private:
    static std::string Range(off_t at, off_t count) {
        return std::to_string(at) + "+" + std::to_string(count);
    }
    bool Due(Call call) {
        calls.push_back(std::move(call));
        return static_cast<int>(calls.size()) == dieAt;
    }
    bool Failing() const {
        return std::find(failAt.begin(), failAt.end(), static_cast<int>(calls.size())) != failAt.end();
    }
    static int Fail(int err) {
        errno = err;
        return -1;
    }
    [[noreturn]] static void Die() {
        ::raise(SIGKILL);
        ::_exit(99);
    }
};

// Where the child dies: at call `call` (from 1; 0: it does not die), before it or inside it.
struct CrashPoint {
    int call;
    bool inside;
    std::string legend;
    bool nothingWritten;  // no write or truncate has begun before the crash
};

// Every crash point of a write that makes the given calls, from the call after `from` on, and
// the write that ends.
std::vector<CrashPoint> CrashPoints(const std::vector<Call>& calls, std::size_t from = 0) {
    std::vector<CrashPoint> points;
    bool written = false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const int call = static_cast<int>(i + 1);
        if (i >= from) {
            points.push_back({call, false, "before " + calls[i].text, !written});
            if (calls[i].crossesPage)
                points.push_back({call, true, "inside " + calls[i].text + " at a page end", false});
        }
        written = written || calls[i].text.starts_with("write") || calls[i].text.starts_with("truncate");
    }
    points.push_back({0, false, "none: the write ends", false});
    return points;
}

enum class End { kKilled, kWritten, kFailed, kOther };

const char* EndText(End end) {
    switch (end) {
        case End::kKilled: return "killed";
        case End::kWritten: return "written";
        case End::kFailed: return "failed";
        case End::kOther: break;
    }
    return "ended otherwise";
}

// Runs the write in a child process whose calls fail at `failAt` and die at the crash point;
// how the child ended.
End InChild(const std::function<bool(IReplacementCalls&)>& write, const std::vector<int>& failAt,
            const CrashPoint& point, bool named) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return End::kOther;
    if (pid == 0) {
        ScriptedCalls calls;
        calls.named = named;
        calls.failAt = failAt;
        calls.dieAt = point.call;
        calls.inside = point.inside;
        ::_exit(write(calls) ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::kKilled;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? End::kWritten : End::kFailed;
    return End::kOther;
}

// One file and the write cut short in it.
struct Scenario {
    const char* legend;
    std::string path;
    Bytes before;                                       // the file before the write
    std::function<void()> prepare;                      // puts the file as it was before the write
    std::function<bool(IReplacementCalls&)> cutWrite;   // the write that the crash cuts
    std::function<bool()> nextWrite;                    // the program's next write, after the crash
    std::function<std::string()> found;                 // what the reader finds, in a few words
    std::function<std::string(bool answered)> missing;  // records of successful writes not found
    // What no reader may see: the file refused, or a write found half new. Empty when none.
    std::function<std::string()> mixed = [] { return std::string(); };
    std::vector<std::string> names;  // the folder's names; anything else was left behind
    bool inPlace = true;             // else replaced by a new copy, which has no put-back
    bool namedCopies = false;        // copies are made with their names
};

// The names in the folder beside those expected, in a few words; empty when none.
std::string LeftBehind(const std::string& folder, const std::vector<std::string>& names) {
    std::string left;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (std::find(names.begin(), names.end(), name) == names.end())
            left += (left.empty() ? "" : ", ") + name;
    }
    return left;
}

// --- The tagged record file, written in place because it has a second name. -----------------

using TaggedRecords = vt_test::TaggedContents;

bool WriteTagged(const std::string& path, std::vector<vt_test::TaggedRecord> records,
                 IReplacementCalls* calls) {
    return vt_test::WriteTaggedRecords(path, std::move(records), 1, calls);
}

// The data the reader gives for each (type, tag), read in one list; none when it refuses the file.
std::optional<TaggedRecords> ReadTagged(const std::string& path,
                                        const std::vector<vt_test::TaggedKey>& keys) {
    return vt_test::ReadTaggedRecords(path, keys, 8000);
}

// Which version of a record the reader gave: "old", "new", "none" or "other".
std::string Version(const TaggedRecords& found, std::pair<int, int> key, const Bytes* old,
                    const Bytes& fresh) {
    const auto it = found.find(key);
    if (it == found.end()) return "none";
    if (it->second == fresh) return "new";
    return old && it->second == *old ? "old" : "other";
}

// The tagged file, and behind the end its header names `behind`, left by an earlier write that
// a crash cut short. With a second name it is written in place, else replaced by a new copy (made
// with its name when `named`).
Scenario TaggedScenario(const std::string& folder, const char* legend, const Bytes& behind,
                        bool secondName = true, bool named = false) {
    const std::string path = folder + "/ALRM0001.dat";
    const std::string second = folder + "/ALRM0002.dat";
    // (5, 1) stays; (6, 2) is replaced by a longer record (the old one marked deleted, the new
    // one appended); (7, 3) is rewritten with its own length, changed in two places; (8, 4) is
    // new and long enough that the appended records cross a page boundary; (9, 5) is the next
    // write's.
    const Bytes keep = B("keep"), oldB = B("old"), newB = Filled(300, 'n');
    const Bytes oldC = B("abcdefgh"), newC = B("aBcdefgH"), newD = Filled(5000, 'd'), next = B("next");
    const std::vector<std::pair<int, int>> keys = {{5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}};
    Scenario s;
    s.legend = legend;
    s.path = path;
    s.before = TaggedImage().Record(5, 1, keep).Record(6, 2, oldB).Record(7, 3, oldC).Finish();
    s.before.insert(s.before.end(), behind.begin(), behind.end());
    s.prepare = [=, before = s.before] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        vt_test::WriteFile(path, before);
        if (secondName) fs::create_hard_link(path, second);
    };
    s.names = {"ALRM0001.dat"};
    if (secondName) s.names.push_back("ALRM0002.dat");
    s.inPlace = secondName;
    s.namedCopies = named;
    s.cutWrite = [=](IReplacementCalls& calls) {
        return WriteTagged(path, {{6, 2, newB}, {7, 3, newC}, {8, 4, newD}}, &calls);
    };
    s.nextWrite = [=] { return WriteTagged(path, {{9, 5, next}}, nullptr); };
    s.found = [=]() -> std::string {
        const auto found = ReadTagged(path, keys);
        if (!found) return "refused";
        return "(6,2) " + Version(*found, {6, 2}, &oldB, newB) + ", (7,3) " +
               Version(*found, {7, 3}, &oldC, newC) + ", (8,4) " + Version(*found, {8, 4}, nullptr, newD);
    };
    s.mixed = [=]() -> std::string {
        const auto found = ReadTagged(path, keys);
        if (!found) return "the file is refused";
        const std::string b = Version(*found, {6, 2}, &oldB, newB), c = Version(*found, {7, 3}, &oldC, newC),
                          d = Version(*found, {8, 4}, nullptr, newD);
        if ((b == "old" && c == "old" && d == "none") || (b == "new" && c == "new" && d == "new")) return "";
        return "half new: (6,2) " + b + ", (7,3) " + c + ", (8,4) " + d;
    };
    s.missing = [=](bool answered) -> std::string {
        const auto found = ReadTagged(path, keys);
        if (!found) return "the file is refused";
        std::string missing;
        auto want = [&](std::pair<int, int> key, const Bytes* old, const Bytes& fresh, const char* name) {
            const std::string v = Version(*found, key, old, fresh);
            if (v == "new" || (v == "old" && !answered)) return;
            missing += std::string(missing.empty() ? "" : ", ") + name + " " + v;
        };
        want({5, 1}, &keep, keep, "(5,1)");
        want({6, 2}, &oldB, newB, "(6,2)");
        want({7, 3}, &oldC, newC, "(7,3)");
        if (answered) want({8, 4}, nullptr, newD, "(8,4)");
        want({9, 5}, nullptr, next, "(9,5)");
        return missing;
    };
    return s;
}

// A tagged file that does not exist yet: the write makes it, taking the name only once the new
// file is whole. Killed before, it leaves no file (and nothing beside it after the next write).
Scenario NewTaggedScenario(const std::string& folder, const char* legend, bool named) {
    const std::string path = folder + "/ALRM0001.dat";
    const Bytes newB = Filled(300, 'n'), newD = Filled(5000, 'd'), next = B("next");
    const std::vector<std::pair<int, int>> keys = {{6, 2}, {8, 4}, {9, 5}};
    Scenario s;
    s.legend = legend;
    s.path = path;
    s.prepare = [=] {
        fs::remove_all(folder);
        fs::create_directories(folder);
    };
    s.names = {"ALRM0001.dat"};
    s.inPlace = false;
    s.namedCopies = named;
    s.cutWrite = [=](IReplacementCalls& calls) {
        return WriteTagged(path, {{6, 2, newB}, {8, 4, newD}}, &calls);
    };
    s.nextWrite = [=] { return WriteTagged(path, {{9, 5, next}}, nullptr); };
    s.found = [=]() -> std::string {
        if (!fs::exists(path)) return "no file";
        const auto found = ReadTagged(path, keys);
        if (!found) return "refused";
        return "(6,2) " + Version(*found, {6, 2}, nullptr, newB) + ", (8,4) " +
               Version(*found, {8, 4}, nullptr, newD);
    };
    s.mixed = [=]() -> std::string {
        if (!fs::exists(path)) return "";
        const auto found = ReadTagged(path, keys);
        if (!found) return "the file is refused";
        const std::string b = Version(*found, {6, 2}, nullptr, newB),
                          d = Version(*found, {8, 4}, nullptr, newD);
        return b == d && (b == "new" || b == "none") ? "" : "half new: (6,2) " + b + ", (8,4) " + d;
    };
    s.missing = [=](bool answered) -> std::string {
        const auto found = ReadTagged(path, keys);
        if (!found) return "the file is refused";
        std::string missing;
        auto want = [&](std::pair<int, int> key, const Bytes& fresh, const char* name) {
            if (Version(*found, key, nullptr, fresh) != "new")
                missing += std::string(missing.empty() ? "" : ", ") + name;
        };
        if (answered) {
            want({6, 2}, newB, "(6,2)");
            want({8, 4}, newD, "(8,4)");
        }
        want({9, 5}, next, "(9,5)");
        return missing;
    };
    return s;
}

// --- The keyed record file, which is always written in place. --------------------------------

constexpr std::uint16_t kUsed = 0;
constexpr std::uint16_t kFree = 1;
constexpr std::size_t kRequestSize = 364;

// Records are the same record when their first byte (the key) is.
class FirstByteKeyFile : public CKeyedRecordFile {
public:
    using CKeyedRecordFile::CKeyedRecordFile;
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored, std::int32_t length) override {
        return length > 0 && IsSameBytes(newRecord, stored, 1) ? 1 : 0;
    }
};

Bytes Request(std::uint8_t key, char fill) {
    Bytes r = Filled(kRequestSize, fill);
    r[0] = key;
    return r;
}

bool WriteKeyed(const std::string& path, Bytes record, IReplacementCalls* calls) {
    FirstByteKeyFile file(path.c_str(), nullptr, nullptr);
    file.SetFileSystem(calls);
    return file.WriteRecord(record.data(), static_cast<std::int32_t>(record.size()), 0) == 1;
}

// What a reader that walks the heads from the start finds: the records in use by key (the
// first of each key), and whether the walk ends exactly at the end of the file.
struct KeyedWalk {
    std::map<std::uint8_t, Bytes> inUse;
    bool whole = true;
};

KeyedWalk WalkKeyed(const Bytes& file) {
    KeyedWalk walk;
    std::size_t pos = 0;
    while (pos < file.size()) {
        if (pos + CKeyedRecordFile::kHeadSize > file.size()) {
            walk.whole = false;
            break;
        }
        const std::uint16_t kind = static_cast<std::uint16_t>(file[pos] | file[pos + 1] << 8);
        std::size_t length = 0;
        for (int i = 3; i >= 0; --i) length = length << 8 | file[pos + 2 + static_cast<std::size_t>(i)];
        const std::size_t data = pos + CKeyedRecordFile::kHeadSize;
        if (length > file.size() - data) {
            walk.whole = false;
            break;
        }
        if (kind != kFree && length > 0)
            walk.inUse.emplace(file[data], Bytes(file.begin() + static_cast<std::ptrdiff_t>(data),
                                                 file.begin() + static_cast<std::ptrdiff_t>(data + length)));
        pos = data + length;
    }
    return walk;
}

// A keyed file holding a long first record (so that a record appended crosses a page boundary)
// and requests 1 and 2, and a write of `written` into it; the next write appends request 8.
Scenario KeyedScenario(const std::string& folder, const char* legend, const Bytes& before,
                       const Bytes& written) {
    const std::string path = folder + "/remoterequest.001";
    const Bytes next = Request(8, 'x');
    const KeyedWalk old = WalkKeyed(before);
    const std::uint8_t key = written[0];
    Scenario s;
    s.legend = legend;
    s.path = path;
    s.before = before;
    s.prepare = [=] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        vt_test::WriteFile(path, before);
    };
    s.names = {"remoterequest.001"};
    s.cutWrite = [=](IReplacementCalls& calls) { return WriteKeyed(path, written, &calls); };
    s.nextWrite = [=] { return WriteKeyed(path, next, nullptr); };
    s.found = [=]() -> std::string {
        const KeyedWalk walk = WalkKeyed(vt_test::ReadBytes(path));
        const auto it = walk.inUse.find(key);
        const auto was = old.inUse.find(key);
        const char* version = it == walk.inUse.end()                                ? "none"
                              : was != old.inUse.end() && it->second == was->second ? "old"
                              : it->second == written                               ? "new"
                                                                                    : "other";
        return std::string(walk.whole ? "" : "a record cut short, ") + "request " + std::to_string(key) +
               " " + version;
    };
    s.missing = [=](bool answered) -> std::string {
        const KeyedWalk walk = WalkKeyed(vt_test::ReadBytes(path));
        std::string missing = walk.whole ? "" : "a record cut short";
        auto note = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
        auto holds = [&](std::uint8_t k, const Bytes& data) {
            const auto it = walk.inUse.find(k);
            return it != walk.inUse.end() && it->second == data;
        };
        for (const auto& [k, data] : old.inUse)
            if (k != key && !holds(k, data)) note("request " + std::to_string(k));
        // The written request holds its new data, or, while its write has not answered, its old
        // data or none at all.
        const bool hadOld = old.inUse.count(key) != 0;
        const bool none = walk.inUse.count(key) == 0;
        if (!holds(key, written) && (answered || !(hadOld ? holds(key, old.inUse.at(key)) : none)))
            note("request " + std::to_string(key) + (none ? " none" : " other"));
        if (!holds(next[0], next)) note("request 8");
        return missing;
    };
    return s;
}

std::vector<Scenario> Scenarios(const std::string& folder) {
    const Bytes padding = Filled(3300, 'p');
    const Bytes one = Request(1, 'a');
    const Bytes two = Request(2, 'b');
    // Request 1 rewritten with its own length, changed in two places.
    Bytes oneAgain = one;
    oneAgain[10] = 'A';
    oneAgain[300] = 'A';
    // What an earlier write that a crash cut short left behind the end: a record begun.
    const Bytes begun = {10, 10, 0x30, 0x01, 'z', 'z', 'z', 'z', 'z', 'z'};
    const Bytes requestBegun = {0, 0, 0x6c, 0x01, 0, 0, 9, 'z', 'z', 'z', 'z'};
    return {
        TaggedScenario(folder, "tagged record file", {}),
        TaggedScenario(folder, "tagged, left cut short before", begun),
        TaggedScenario(folder, "tagged, replaced by a new copy", {}, false),
        TaggedScenario(folder, "tagged, replaced by a named copy", {}, false, true),
        NewTaggedScenario(folder, "tagged, a new file", false),
        NewTaggedScenario(folder, "tagged, a new file, named copy", true),
        KeyedScenario(folder, "keyed file, request appended",
                      KeyedImage().Record(kUsed, padding).Record(kUsed, one).Record(kUsed, two).Bytes_(),
                      Request(9, 'n')),
        KeyedScenario(folder, "keyed, left cut short before",
                      KeyedImage()
                          .Record(kUsed, padding)
                          .Record(kUsed, one)
                          .Record(kUsed, two)
                          .Raw(requestBegun)
                          .Bytes_(),
                      Request(9, 'n')),
        KeyedScenario(folder, "keyed file, request rewritten",
                      KeyedImage().Record(kUsed, padding).Record(kUsed, one).Record(kUsed, two).Bytes_(),
                      oneAgain),
        KeyedScenario(folder, "keyed file, free record reused",
                      KeyedImage()
                          .Record(kUsed, padding)
                          .Record(kUsed, one)
                          .Record(kFree, Request(7, 'f'))
                          .Record(kUsed, two)
                          .Bytes_(),
                      Request(9, 'n')),
    };
}

class WriteCrashTest : public rectest::FolderTest {};

TEST_F(WriteCrashTest, AfterACrashAtAnyCallTheNextWriteSucceedsAndEveryRecordIsFound) {
    const std::string folder = dir_.Sub("site").string();
    std::cout << std::left << std::setw(34) << "file" << std::setw(44) << "died" << std::setw(40)
              << "reader found" << std::setw(7) << "next"
              << "all found\n";
    for (const Scenario& s : Scenarios(folder)) {
        SCOPED_TRACE(s.legend);
        // The write as it runs, and the same write failing at its last call that can fail it (its
        // last sync, or the rename of a copy), so that it puts the old bytes back: the crash points
        // of both.
        s.prepare();
        ScriptedCalls dry;
        dry.named = s.namedCopies;
        ASSERT_TRUE(s.cutWrite(dry));
        auto last = static_cast<int>(dry.calls.size());
        ScriptedCalls undone;
        for (; last > 0; --last) {
            s.prepare();
            undone = ScriptedCalls();
            undone.named = s.namedCopies;
            undone.failAt = {last};
            if (!s.cutWrite(undone)) break;
        }
        ASSERT_GT(last, 0);
        struct Plan {
            std::vector<int> failAt;
            std::vector<CrashPoint> points;
            std::string legend;
            End ends;  // how the write ends when it does not die
        };
        const Plan plans[] = {
            {{}, CrashPoints(dry.calls), "", End::kWritten},
            {{last},
             CrashPoints(undone.calls, static_cast<std::size_t>(last)),
             dry.calls[static_cast<std::size_t>(last - 1)].text + " fails, ",
             End::kFailed},
        };
        for (const Plan& plan : plans) {
            for (CrashPoint point : plan.points) {
                point.legend = plan.legend + point.legend;
                SCOPED_TRACE(point.legend);
                s.prepare();
                const End end = InChild(s.cutWrite, plan.failAt, point, s.namedCopies);
                // A crash before the first byte is written leaves the file as it was.
                if (point.nothingWritten) {
                    EXPECT_EQ(vt_test::ReadBytes(s.path), s.before);
                }
                const std::string found = s.found();
                const std::string mixedAtCrash = s.mixed();
                const bool next = s.nextWrite();
                const std::string missing = s.missing(end == End::kWritten);
                const std::string mixedAfter = s.mixed();
                const std::string left = LeftBehind(folder, s.names);
                std::cout << std::left << std::setw(34) << s.legend << std::setw(44) << point.legend
                          << std::setw(40) << found << std::setw(7) << (next ? "yes" : "NO")
                          << (missing.empty() ? "yes" : "NO: " + missing) << '\n';
                EXPECT_EQ(EndText(end), EndText(point.call == 0 ? plan.ends : End::kKilled));
                EXPECT_TRUE(next);
                EXPECT_EQ(missing, "");
                EXPECT_EQ(mixedAtCrash, "") << "right after the crash";
                EXPECT_EQ(mixedAfter, "") << "after the next write";
                EXPECT_EQ(left, "") << "left behind after the next write";
            }
        }
    }
}

TEST_F(WriteCrashTest, AFailedWriteWhosePutBackFailsTooLeavesEveryRecordForTheNextWrite) {
    // Each call of the write fails in turn, and then each call of its put-back: the write
    // answers failure and says so in the log, and the next write still finds every record.
    const std::string folder = dir_.Sub("site").string();
    for (const Scenario& s : Scenarios(folder)) {
        if (!s.inPlace) continue;
        SCOPED_TRACE(s.legend);
        s.prepare();
        ScriptedCalls dry;
        dry.named = s.namedCopies;
        ASSERT_TRUE(s.cutWrite(dry));
        for (int failAt = 1; failAt <= static_cast<int>(dry.calls.size()); ++failAt) {
            s.prepare();
            ScriptedCalls undone;
            undone.failAt = {failAt};
            ASSERT_FALSE(s.cutWrite(undone));
            for (int putBack = failAt + 1; putBack <= static_cast<int>(undone.calls.size()); ++putBack) {
                SCOPED_TRACE(dry.calls[static_cast<std::size_t>(failAt - 1)].text +
                             " fails, then its put-back " +
                             undone.calls[static_cast<std::size_t>(putBack - 1)].text);
                s.prepare();
                fs::remove(dir_ / "FileErrors.txt");
                ScriptedCalls calls;
                calls.failAt = {failAt, putBack};
                EXPECT_FALSE(s.cutWrite(calls));
                EXPECT_NE(
                    vt_test::ReadText(dir_ / "FileErrors.txt").find(s.path + " (write failed and not undone"),
                    std::string::npos);
                EXPECT_EQ(s.mixed(), "") << "after the failed write";
                EXPECT_TRUE(s.nextWrite());
                EXPECT_EQ(s.missing(false), "");
                EXPECT_EQ(s.mixed(), "") << "after the next write";
            }
        }
    }
}

}  // namespace
