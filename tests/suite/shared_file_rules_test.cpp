// The rules that keep a write of a shared file whole and its failure told, each seen from outside
// the file layer:
//   - a copy is on the disk (synced) before it takes the file's name, so that a crash right after
//     the rename never leaves the name on contents that never reached the disk;
//   - a journal whose hash does not match its bytes (a journal whose writer died before all of it
//     reached the disk) is no journal: the file reads, and is written, as it was;
//   - a file replaced or removed by another program between its open and its lock is opened again,
//     never read or written through the file that lost the name (the test traces the writer and
//     replaces the file at the instant its lock call enters the kernel);
//   - a copy is locked from its start, so that another writer's sweep of dead copies in the folder
//     never takes a living one, and another program's lock on it fails at every call of the write;
//   - no copy keeps a name once its write has returned, whether it succeeded or failed at any call;
//   - a write call that takes no byte is a full disk: the write fails with cause 13 and its line in
//     "FileErrors.txt".
// Copies are made without a name where the file system makes unnamed files and the process can name
// them later through /proc, and with a name elsewhere. The tests of copies run on both roads: the
// named one in a fresh run of this test program in a namespace of its own where /proc shows the
// process none of its open files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/le_bytes.h"
#include "sharedfiles/in_place_journal.h"
#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/replacement_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/record_fixtures.h"
#include "support/record_lists.h"

using rectest::B;
using rectest::Bytes;
using rectest::KeyedImage;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

// --- The two roads of a copy. ---------------------------------------------------------------

enum class Road { kUnnamed, kNamed };

constexpr const char* kRoadVariable = "VT_COPY_ROAD";
constexpr int kNoNamespace = 77;

bool InNamedRoadRun() {
    const char* road = std::getenv(kRoadVariable);
    return road && std::string(road) == "named";
}

bool WriteProcFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// In a child process about to run a program: enters a user and mount namespace of its own, as a
// user other than root (so that the program runs without capabilities), and covers the process's
// own /proc/<pid>/fd with an empty folder that this user may not search. The program keeps its
// process number, so its /proc/self/fd is the covered folder. An empty text, or why not.
std::string HideOwnDescriptors() {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("no private user and mount namespace: ") + std::strerror(errno);
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "1000 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "1000 " + std::to_string(gid) + " 1"))
        return std::string("the namespace's identity cannot be mapped: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd";
    if (::mount("vt_test_no_fd", own.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0") != 0)
        return std::string("/proc cannot be covered: ") + std::strerror(errno);
    return {};
}

struct NamedRoadRun {
    bool ran = false;
    int status = -1;
    std::string output;
};

// Runs the current test again in a fresh process of this program whose open files /proc does not
// show, so that every copy is made with its name.
NamedRoadRun RunOnNamedRoad() {
    NamedRoadRun run;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::error_code ec;
    const std::string program = fs::read_symlink("/proc/self/exe", ec).string();
    int fds[2];
    if (program.empty() || ::pipe2(fds, O_CLOEXEC) != 0) {
        run.output = "this program cannot be run again";
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        const std::string refused = HideOwnDescriptors();
        if (!refused.empty()) {
            static_cast<void>(::write(STDOUT_FILENO, refused.data(), refused.size()));
            ::_exit(kNoNamespace);
        }
        ::setenv(kRoadVariable, "named", 1);
        ::execl(program.c_str(), program.c_str(), filter.c_str(), "--gtest_color=no",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.ran = pid > 0 && run.status != kNoNamespace;
    return run;
}

// Runs `body` on the unnamed road here (where the file system makes unnamed files) and then on the
// named road in a run of its own; in that run, on the named road only.
void OnBothRoads(const std::function<void(Road)>& body) {
    if (InNamedRoadRun()) {
        ASSERT_NE(::access("/proc/self/fd", X_OK), 0) << "the named road's run still reaches its open files";
        body(Road::kNamed);
        return;
    }
    {
        // A file system without unnamed files makes every copy with its name, here too.
        const int probe = ::open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        const Road here = probe >= 0 ? Road::kUnnamed : Road::kNamed;
        if (probe >= 0) ::close(probe);
        SCOPED_TRACE(here == Road::kUnnamed ? "copies without a name" : "copies with a name, here");
        body(here);
    }
    const NamedRoadRun run = RunOnNamedRoad();
    if (!run.ran) GTEST_SKIP() << "copies with a name were not tried: " << run.output;
    EXPECT_EQ(run.status, 0) << "copies with a name:\n" << run.output;
    // What the named road's run printed of its own (its tables), without the test runner's lines.
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("| ")) std::cout << line << '\n';
}

const char* RoadText(Road road) {
    return road == Road::kNamed ? "named" : "unnamed";
}

// --- Files and what is in their folder. -----------------------------------------------------

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOfPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> IdOfOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string Joined(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool SameName(const std::string& a, const std::string& b) {
    return !a.empty() && fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// The records of a tagged record file (but its identity record) or of a keyed one in a few words:
// "(type,tag) data" or "[kind] data" each, and what follows the last whole record; a tagged file
// whose checksum or stored length is wrong says so first.
std::string Shown(const Bytes& file, bool keyed) {
    auto text = [&](std::size_t at, std::size_t size) {
        return std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    if (file.empty()) return "no file or an empty one";
    std::string out =
        keyed || CRecordFile::VerifyImage(file) == CRecordFile::kValid ? "" : "(does not verify) ";
    std::size_t pos = keyed ? 0 : CRecordFile::kFirstRecordOffset;
    const std::size_t head = keyed ? CKeyedRecordFile::kHeadSize : CRecordFile::kHeadSize;
    while (pos + head <= file.size()) {
        const std::size_t size = keyed ? vt::le::U32(file, pos + 2) : vt::le::U16(file, pos + 2) - head;
        if (pos + head + size > file.size()) break;
        const bool identity = !keyed && file[pos] == CRecordFile::kIdentityType;
        if (!identity) {
            out += keyed ? "[" + std::to_string(vt::le::U16(file, pos)) + "] "
                         : "(" + std::to_string(file[pos]) + "," + std::to_string(file[pos + 1]) + ") ";
            out += text(pos + head, size) + "; ";
        }
        pos += head + size;
    }
    if (pos != file.size()) out += std::to_string(file.size() - pos) + " bytes more";
    return out;
}

// --- The file calls of a write, watched. ----------------------------------------------------

// One call, as noted before it is made.
struct Call {
    Call(std::string what_, int fd_, std::string from_ = {}, std::string to_ = {}, std::size_t bytes_ = 0)
        : what(std::move(what_)), fd(fd_), from(std::move(from_)), to(std::move(to_)), bytes(bytes_) {}
    std::string what;   // "write", "sync", "rename", ...
    int fd;             // the open file it is made on; -1 for a call by name
    std::string from;   // a link's or a rename's old name, a removal's name
    std::string to;     // a link's or a rename's new name
    std::size_t bytes;  // of a write
};

// The real calls. `before` sees each one before it is made; the call numbered `failAt` (from 1)
// fails as a hard error fails it (a removal never fails: it would leave a name by rights), and
// the write numbered `emptyWriteAt` (from 1) takes no byte, without an error.
class WatchedCalls : public IReplacementCalls {
public:
    std::function<void(const Call&)> before;
    int failAt = 0;
    int emptyWriteAt = 0;
    int writes = 0;
    std::vector<std::string> made;  // what each call was, in order

    int ChangeOwner(int fd, uid_t owner, gid_t group) override {
        return Due({"chown", fd}) ? Failed() : IReplacementCalls::ChangeOwner(fd, owner, group);
    }
    int ChangeMode(int fd, mode_t mode) override {
        return Due({"chmod", fd}) ? Failed() : IReplacementCalls::ChangeMode(fd, mode);
    }
    int Link(int fd, const char* from, const char* to) override {
        return Due({"link", fd, from ? from : "", to}) ? Failed() : IReplacementCalls::Link(fd, from, to);
    }
    int Rename(const char* from, const char* to) override {
        return Due({"rename", -1, from, to}) ? Failed() : IReplacementCalls::Rename(from, to);
    }
    int Remove(const char* path) override {
        Due({"remove", -1, path});
        return IReplacementCalls::Remove(path);
    }
    int Reserve(int fd, off_t offset, off_t length) override {
        return Due({"reserve", fd}) ? Failed() : IReplacementCalls::Reserve(fd, offset, length);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        if (Due({"write", fd, "", "", count})) return Failed();
        if (++writes == emptyWriteAt) {
            errno = 0;
            return 0;
        }
        return IReplacementCalls::WriteAt(fd, data, count, offset);
    }
    int Truncate(int fd, off_t length) override {
        return Due({"truncate", fd}) ? Failed() : IReplacementCalls::Truncate(fd, length);
    }
    int Sync(int fd) override { return Due({"sync", fd}) ? Failed() : IReplacementCalls::Sync(fd); }

    std::string Trail() const {
        std::string out;
        for (const std::string& m : made) out += (out.empty() ? "" : " ") + m;
        return out;
    }

private:
    bool Due(const Call& call) {
        made.push_back(call.what);
        if (before) before(call);
        return static_cast<int>(made.size()) == failAt && call.what != "remove";
    }
    static int Failed() {
        errno = EIO;
        return -1;
    }
};

// Tells the copies of a write from the file it replaces, and which road they took.
class CopyWatch {
public:
    // `target` as it is before the write (it may not exist yet).
    explicit CopyWatch(const std::string& target) : original_(IdOfPath(target)) {}

    // Whether the open file `fd` is a copy (not the file that had the name when the write began);
    // the first time, notes whether it was made with a name.
    bool IsCopy(int fd) {
        const std::optional<FileId> id = IdOfOpen(fd);
        if (!id || id == original_) return false;
        if (!road_) road_ = NameCount(fd) == 0 ? Road::kUnnamed : Road::kNamed;
        return true;
    }
    std::optional<Road> RoadTaken() const { return road_; }

private:
    std::optional<FileId> original_;
    std::optional<Road> road_;
};

// --- The tagged record file and the keyed record file. --------------------------------------

Bytes Tagged() {
    return TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Finish();
}
Bytes TaggedWritten() {
    return TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Finish();
}
Bytes NewTagged() {
    return TaggedImage().Record(6, 2, B("new")).Finish();
}
Bytes Keyed() {
    return KeyedImage().Record(0, B("queued")).Bytes_();
}

struct Outcome {
    bool written;
    int cause;
};

// Writes (6, 2, "new") into a tagged record file, as a list of one record.
Outcome WriteTagged(const std::string& path, IReplacementCalls* calls = nullptr) {
    Bytes data = B("new");
    RecordRequest node;
    node.type = 6;
    node.tag = 2;
    node.data = data.data();
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(data.size());
    CRecordFile file;
    file.SetFileSystem(nullptr, calls);
    const bool written = file.WriteRecordList(path.c_str(), &node, 1) == 1;
    return {written, file.LastCause()};
}

// Appends "a new request" to a keyed record file.
Outcome WriteKeyed(const std::string& path, IReplacementCalls* calls = nullptr) {
    CKeyedRecordFile file(path.c_str(), nullptr, nullptr);
    file.SetFileSystem(calls);
    Bytes request = B("a new request");
    const bool written = file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0) == 1;
    return {written, file.LastCause()};
}

// A write through a copy: the file before it (none: the write makes it) and after it.
struct CopyCase {
    const char* legend;
    std::optional<Bytes> before;
    Bytes after;
};

const CopyCase kCopyCases[] = {
    {"an existing file replaced by its copy", Tagged(), TaggedWritten()},
    {"a new file made from its copy", std::nullopt, NewTagged()},
};

class SharedFileRulesTest : public rectest::FolderTest {
protected:
    const fs::path site_ = dir_.Sub("site");
    const std::string tagged_ = (site_ / "ALRM0001.dat").string();
    const std::string keyed_ = (site_ / "remoterequest.001").string();

    // The site folder emptied, holding `bytes` at `path` (nothing when none), and no log.
    void Prepare(const std::string& path, const std::optional<Bytes>& bytes, bool secondName = false) {
        fs::remove_all(site_);
        fs::create_directories(site_);
        if (bytes) vt_test::WriteFile(path, *bytes);
        if (secondName) fs::create_hard_link(path, site_ / "second name");
        fs::remove(dir_ / "FileErrors.txt");
    }
    std::string Log() const { return vt_test::ReadText(dir_ / "FileErrors.txt"); }
};

// --- A copy is synced before it takes the file's name. --------------------------------------

TEST_F(SharedFileRulesTest, ACopyIsSyncedBeforeItTakesTheFilesName) {
    OnBothRoads([&](Road road) {
        for (const CopyCase& c : kCopyCases) {
            SCOPED_TRACE(c.legend);
            Prepare(tagged_, c.before);
            CopyWatch copies(tagged_);
            WatchedCalls calls;
            std::map<int, std::size_t> unsynced;  // a copy's descriptor: bytes written since its last sync
            int namings = 0;
            std::string problems;
            calls.before = [&](const Call& call) {
                const bool copy = call.fd >= 0 && copies.IsCopy(call.fd);
                if (copy && call.what == "write") unsynced[call.fd] += call.bytes;
                if (copy && call.what == "truncate") unsynced[call.fd] += 0;
                if (copy && call.what == "sync") unsynced.erase(call.fd);
                if (!SameName(call.to, tagged_)) return;
                ++namings;
                for (const auto& [fd, bytes] : unsynced)
                    problems += "the copy took the name by " + call.what + " with " + std::to_string(bytes) +
                                " bytes written since its last sync\n";
            };

            ASSERT_TRUE(WriteTagged(tagged_, &calls).written) << calls.Trail();
            EXPECT_EQ(copies.RoadTaken(), road) << RoadText(road);
            EXPECT_GE(namings, 1) << "no copy took the name: " << calls.Trail();
            EXPECT_EQ(problems, "") << calls.Trail();
            EXPECT_EQ(Shown(vt_test::ReadBytes(tagged_), false), Shown(c.after, false));
        }
    });
}

// --- A journal is believed only when its hash matches. --------------------------------------

// The runs of bytes where two images of one length differ, first to last.
std::vector<ByteRun> Differences(const Bytes& a, const Bytes& b) {
    std::vector<ByteRun> runs;
    for (std::size_t i = 0; i < a.size();) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < a.size() && a[i] != b[i]) ++i;
        runs.push_back({start, i - start});
    }
    return runs;
}

TEST_F(SharedFileRulesTest, AJournalWhoseHashDoesNotMatchItsBytesIsNoJournal) {
    // A write in place of (6, 2) "old" -> "new" died while its journal went to the disk: the
    // trailer got there, a part of the runs did not. Nothing in front of the journal was changed
    // yet (the journal is synced before any byte of the file changes): the file is the old one.
    const Bytes before = Tagged();
    const std::vector<ByteRun> runs = Differences(before, TaggedWritten());
    ASSERT_EQ(runs.size(), 2u) << "the checksum and the record's data";
    const Bytes journal = BuildJournal(before, before.size(), runs);
    // Where the data run's head and its old bytes lie in the journal.
    const std::size_t dataHead = 8 + runs[0].size;
    const std::size_t dataBytes = dataHead + 8;
    ASSERT_EQ(Bytes(journal.begin() + static_cast<std::ptrdiff_t>(dataBytes),
                    journal.begin() + static_cast<std::ptrdiff_t>(dataBytes + 3)),
              B("old"));

    struct Damage {
        const char* legend;
        std::function<void(Bytes&)> apply;
    };
    const Damage damages[] = {
        {"a byte of the old data flipped", [&](Bytes& j) { j[dataBytes + 2] ^= 0x01; }},
        {"the old data never written (zeros)",
         [&](Bytes& j) { std::fill_n(j.begin() + static_cast<std::ptrdiff_t>(dataBytes), 3, 0); }},
        {"the run's offset one byte off", [&](Bytes& j) { --j[dataHead]; }},
    };
    struct Reader {
        const char* legend;
        bool secondName;  // a file with a second name is written in place
        bool writes;      // the next write adds (7, 3)
        std::function<std::optional<vt_test::TaggedContents>()> read;
    };
    const auto readAll = [&] { return vt_test::ReadTaggedRecords(tagged_, {{5, 1}, {6, 2}, {7, 3}}, 16); };
    const auto writeThenRead = [&]() -> std::optional<vt_test::TaggedContents> {
        if (!vt_test::WriteTaggedRecords(tagged_, {{7, 3, B("added")}}, 1)) return std::nullopt;
        return readAll();
    };
    const Reader readers[] = {
        {"read by the program's reader", false, false, readAll},
        {"written by the next write, through a copy", false, true, writeThenRead},
        {"written by the next write, in place", true, true, writeThenRead},
    };
    for (const Damage& damage : damages) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(damage.legend) + ", " + reader.legend);
            Bytes file = before;
            Bytes damaged = journal;
            damage.apply(damaged);
            ASSERT_NE(damaged, journal);
            file.insert(file.end(), damaged.begin(), damaged.end());
            Prepare(tagged_, file, reader.secondName);

            const std::optional<vt_test::TaggedContents> found = reader.read();
            if (!found) {
                ADD_FAILURE() << "the file was refused, or the write failed";
                continue;
            }
            vt_test::TaggedContents expected = {{{5, 1}, B("keep")}, {{6, 2}, B("old")}};
            if (reader.writes) expected[{7, 3}] = B("added");
            EXPECT_EQ(*found, expected) << "not the old file (with the next write's record)";
        }
    }
    // The same journal undamaged is believed: the file read as it was before the write, from a
    // file whose record already holds the new data.
    Bytes torn = TaggedWritten();
    torn.insert(torn.end(), journal.begin(), journal.end());
    Prepare(tagged_, torn);
    const auto found = readAll();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->at({6, 2}), B("old"));
}

// --- A file replaced or removed between its open and its lock is opened again. -------------

// How a traced child ended, and how often its lock calls on the watched file were seen.
struct TracedRun {
    int status = -1;  // the child's exit status; -1 when it did not end by itself
    int lockCalls = 0;
    bool traceable = true;
    std::string failure;  // why the trace broke off
};

// A number passed where ptrace takes an address-sized word.
void* Word(std::uintptr_t n) {
    return reinterpret_cast<void*>(n);
}

bool IsLockCall(const __ptrace_syscall_info& info) {
    if (info.entry.nr == SYS_flock) return true;
    if (info.entry.nr != SYS_fcntl) return false;
    const auto command = static_cast<int>(info.entry.args[1]);
    return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

// Runs `act` in a child process and traces it: at the first lock call that the child makes on the
// file at `path`, `meanwhile` runs (as another program would run in that instant) before the call
// goes on. `act`'s result is the child's exit status.
TracedRun RunTraced(const std::string& path, const std::function<int()>& act,
                    const std::function<void()>& meanwhile) {
    TracedRun run;
    std::error_code ec;
    const fs::path watched = fs::canonical(path, ec);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.failure = "no child process";
        return run;
    }
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
        ::raise(SIGSTOP);
        ::_exit(act());
    }
    int status = 0;
    auto wait = [&] {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    };
    wait();
    if (!WIFSTOPPED(status)) {
        run.traceable = false;  // a machine that lets no process trace another
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, Word(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, Word(signal)) != 0) {
            run.failure = std::string("the child cannot be traced: ") + std::strerror(errno);
            ::kill(pid, SIGKILL);
            wait();
            return run;
        }
        signal = 0;
        wait();
        if (WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
            return run;
        }
        if (WIFSIGNALED(status)) return run;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // a signal of the child's own goes on to it
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, Word(sizeof info), &info) <= 0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY || !IsLockCall(info))
            continue;
        const std::string descriptor =
            "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(info.entry.args[0]);
        if (fs::read_symlink(descriptor, ec) != watched) continue;
        if (run.lockCalls++ == 0) meanwhile();
    }
}

TEST_F(SharedFileRulesTest, AFileReplacedOrRemovedBetweenItsOpenAndItsLockIsOpenedAgain) {
    const Bytes theirs =
        TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Record(7, 7, B("theirs")).Finish();
    const Bytes theirRequests = KeyedImage().Record(0, B("queued")).Record(0, B("their request")).Bytes_();
    // Another program puts its own copy in the place of the file, or removes it.
    auto replaceBy = [&](const std::string& path, const Bytes& bytes) {
        return [&, path, bytes] {
            vt_test::WriteFile(site_ / "their copy", bytes);
            fs::rename(site_ / "their copy", path);
        };
    };
    auto remove = [](const std::string& path) { return [path] { fs::remove(path); }; };
    struct Case {
        const char* legend;
        std::string path;
        Bytes before;
        bool secondName;  // the file has a second name, which keeps the old file when the name is replaced
        std::function<int()> act;  // in the child: 0 when it did what the case expects of it
        std::function<void()> meanwhile;
        Bytes after;  // the file once the child ended
    };
    const Case cases[] = {
        {"a tagged file written", tagged_, Tagged(), false,
         [&] { return WriteTagged(tagged_).written ? 0 : 1; }, replaceBy(tagged_, theirs),
         TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Record(7, 7, B("theirs")).Finish()},
        {"a tagged file with a second name written", tagged_, Tagged(), true,
         [&] { return WriteTagged(tagged_).written ? 0 : 1; }, replaceBy(tagged_, theirs),
         TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Record(7, 7, B("theirs")).Finish()},
        {"a tagged file read", tagged_, Tagged(), false,
         [&] {
             const auto found = vt_test::ReadTaggedRecords(tagged_, {{7, 7}}, 16);
             return !found ? 2 : found->contains({7, 7}) ? 0 : 1;
         },
         replaceBy(tagged_, theirs), theirs},
        {"a request written", keyed_, Keyed(), false, [&] { return WriteKeyed(keyed_).written ? 0 : 1; },
         replaceBy(keyed_, theirRequests),
         KeyedImage()
             .Record(0, B("queued"))
             .Record(0, B("their request"))
             .Record(0, B("a new request"))
             .Bytes_()},
        {"a request written, its file removed", keyed_, Keyed(), false,
         [&] { return WriteKeyed(keyed_).written ? 0 : 1; }, remove(keyed_),
         KeyedImage().Record(0, B("a new request")).Bytes_()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Prepare(c.path, c.before, c.secondName);
        const TracedRun run = RunTraced(c.path, c.act, c.meanwhile);
        if (!run.traceable) GTEST_SKIP() << "no process may trace its child here";
        ASSERT_EQ(run.failure, "");
        ASSERT_GE(run.lockCalls, 1) << "the child never locked the file";
        EXPECT_EQ(run.status, 0)
            << "the child's write failed, or its read did not find what another program put there";
        EXPECT_EQ(Shown(vt_test::ReadBytes(c.path), c.path == keyed_), Shown(c.after, c.path == keyed_))
            << "the file the name names now";
        EXPECT_EQ(Log(), "");
    }
}

// --- A copy is locked from its start. -------------------------------------------------------

// Whether a lock on the open file `fd` through another description is refused (the description is
// opened through /proc, or by a name of the file in `folder` where /proc shows no open files).
std::optional<bool> RefusesAnotherLock(int fd, const fs::path& folder) {
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (::access("/proc/self/fd", X_OK) != 0) {
        path.clear();
        const std::optional<FileId> id = IdOfOpen(fd);
        for (const auto& e : fs::directory_iterator(folder))
            if (id && IdOfPath(e.path().string()) == id) path = e.path().string();
        if (path.empty()) return std::nullopt;  // no other program can reach it
    }
    const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (other < 0) return std::nullopt;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool refused = ::fcntl(other, F_OFD_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES);
    ::close(other);
    return refused;
}

// Another writer, in a process of its own, writes another file of the folder.
bool AnotherWriterWrites(const std::string& path) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(vt_test::WriteTaggedRecords(path, {{9, 9, B("another file")}}) ? 0 : 1);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SharedFileRulesTest, ACopyIsLockedAgainstOtherWritersFromItsStart) {
    OnBothRoads([&](Road road) {
        for (const CopyCase& c : kCopyCases) {
            SCOPED_TRACE(c.legend);
            Prepare(tagged_, c.before);
            const std::string other = (site_ / "ALRM0002.dat").string();
            CopyWatch copies(tagged_);
            WatchedCalls calls;
            int copyFd = -1;
            std::optional<FileId> copyId;
            int probes = 0;
            std::string unlocked;
            int otherFailed = 0;
            calls.before = [&](const Call& call) {
                if (call.fd >= 0 && copies.IsCopy(call.fd)) {
                    copyFd = call.fd;
                    copyId = IdOfOpen(call.fd);
                }
                // At each call from the first made on the copy on, while the copy is open.
                if (copyFd < 0 || IdOfOpen(copyFd) != copyId) return;
                const std::optional<bool> refused = RefusesAnotherLock(copyFd, site_);
                if (refused) {
                    ++probes;
                    if (!*refused) unlocked += call.what + " ";
                }
                if (!AnotherWriterWrites(other)) ++otherFailed;
            };

            EXPECT_TRUE(WriteTagged(tagged_, &calls).written) << calls.Trail();
            EXPECT_EQ(copies.RoadTaken(), road) << RoadText(road);
            EXPECT_GE(probes, 2) << calls.Trail();
            EXPECT_EQ(unlocked, "") << "calls at which another program could lock the copy; all: "
                                    << calls.Trail();
            EXPECT_EQ(otherFailed, 0);
            EXPECT_EQ(Shown(vt_test::ReadBytes(tagged_), false), Shown(c.after, false));
            EXPECT_EQ(Names(site_), (std::set<std::string>{"ALRM0001.dat", "ALRM0002.dat"}));
            EXPECT_EQ(Log(), "");
        }
    });
}

// --- No copy keeps a name once its write has returned. --------------------------------------

TEST_F(SharedFileRulesTest, NoCopyKeepsANameOnceItsWriteHasReturned) {
    OnBothRoads([&](Road road) {
        for (const CopyCase& c : kCopyCases) {
            SCOPED_TRACE(c.legend);
            // The calls of the whole write, then a write failing at each of them in turn.
            Prepare(tagged_, c.before);
            WatchedCalls whole;
            ASSERT_TRUE(WriteTagged(tagged_, &whole).written);
            EXPECT_EQ(Names(site_), std::set<std::string>{"ALRM0001.dat"})
                << "after the write that succeeded";
            int failures = 0;
            int leftNames = 0;
            for (std::size_t failAt = 1; failAt <= whole.made.size(); ++failAt) {
                if (whole.made[failAt - 1] == "remove") continue;
                SCOPED_TRACE("failing at call " + std::to_string(failAt) + ", " + whole.made[failAt - 1] +
                             ", of: " + whole.Trail());
                Prepare(tagged_, c.before);
                WatchedCalls calls;
                calls.failAt = static_cast<int>(failAt);
                const bool written = WriteTagged(tagged_, &calls).written;
                std::set<std::string> expected;
                if (written || c.before) expected.insert("ALRM0001.dat");
                const std::set<std::string> names = Names(site_);
                if (!written) ++failures;
                if (names != expected) ++leftNames;
                EXPECT_EQ(Joined(names), Joined(expected)) << (written ? "written" : "failed");
                if (!written && c.before) {
                    EXPECT_EQ(Shown(vt_test::ReadBytes(tagged_), false), Shown(*c.before, false));
                }
            }
            std::cout << "| " << RoadText(road) << " copies, " << c.legend << ": calls " << whole.Trail()
                      << "; " << failures << " writes failed, " << leftNames << " left a name\n";
            EXPECT_GT(failures, 0);
        }
    });
}

// --- A write that takes no byte is a full disk. ---------------------------------------------

TEST_F(SharedFileRulesTest, AWriteCallThatTakesNoByteIsAFullDisk) {
    struct Case {
        const char* legend;
        std::string path;
        std::optional<Bytes> before;
        bool secondName;
        std::function<Outcome(IReplacementCalls*)> write;
    };
    const Case cases[] = {
        {"a tagged file replaced by its copy", tagged_, Tagged(), false,
         [&](IReplacementCalls* c) { return WriteTagged(tagged_, c); }},
        {"a new tagged file", tagged_, std::nullopt, false,
         [&](IReplacementCalls* c) { return WriteTagged(tagged_, c); }},
        {"a tagged file written in place", tagged_, Tagged(), true,
         [&](IReplacementCalls* c) { return WriteTagged(tagged_, c); }},
        {"a request appended", keyed_, Keyed(), false,
         [&](IReplacementCalls* c) { return WriteKeyed(keyed_, c); }},
        {"a request into a new file", keyed_, std::nullopt, false,
         [&](IReplacementCalls* c) { return WriteKeyed(keyed_, c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Prepare(c.path, c.before, c.secondName);
        WatchedCalls whole;
        ASSERT_TRUE(c.write(&whole).written);
        ASSERT_GE(whole.writes, 1);
        for (int emptyAt = 1; emptyAt <= whole.writes; ++emptyAt) {
            SCOPED_TRACE("write " + std::to_string(emptyAt) + " of " + std::to_string(whole.writes) +
                         " takes no byte");
            Prepare(c.path, c.before, c.secondName);
            WatchedCalls calls;
            calls.emptyWriteAt = emptyAt;
            const Outcome outcome = c.write(&calls);
            EXPECT_FALSE(outcome.written);
            EXPECT_EQ(outcome.cause, kCauseDiskFull);
            const std::string log = Log();
            EXPECT_TRUE(log.ends_with(" " + c.path + " (tries:1 cause:13)\n")) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            if (c.before)
                EXPECT_EQ(Shown(vt_test::ReadBytes(c.path), c.path == keyed_),
                          Shown(*c.before, c.path == keyed_));
            else
                EXPECT_FALSE(fs::exists(c.path));
        }
    }
}

}  // namespace
