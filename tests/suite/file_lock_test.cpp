// Copies of the program share the suite's files: every write holds the file locked for its whole
// read, compare and write, and a read of a file holds it against writers. A file that another
// program holds is tried again, 500 ms apart, a bounded number of times; it is never waited for
// without end. "Another program" is here an open file description of the test's own, which the
// locks keep apart from the program's as they keep two processes apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/sleeper.h"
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

// The lock that another program holds on a file, through a description of its own.
class OtherProgram {
public:
    enum Kind : short { kShared = F_RDLCK, kExclusive = F_WRLCK };
    OtherProgram(const std::string& path, Kind kind) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = kind;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0) << path;
    }
    ~OtherProgram() { Release(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Whether a lock is held on the open file `fd` through another description that keeps out a lock
// of the given kind.
bool HeldAgainst(int fd, short kind) {
    struct flock probe {};
    probe.l_type = kind;
    probe.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Counts the waits between tries and runs `onWait` at each.
class WaitingSleeper final : public vt::ISleeper {
public:
    std::function<void(int wait)> onWait;
    int waits = 0;
    void SleepMillis(std::int64_t ms) override {
        EXPECT_EQ(ms, 500);
        ++waits;
        if (onWait) onWait(waits);
    }
};

// The real calls; at each one, whether the file as it was before the write was locked against
// readers, through the description `probe_`.
class ProbingCalls : public IReplacementCalls {
public:
    explicit ProbingCalls(int probe) : probe_(probe) {}
    int calls = 0;
    int unlocked = 0;

    int Create(const char* path, mode_t mode) override { return Note(IReplacementCalls::Create(path, mode)); }
    int Rename(const char* from, const char* to) override {
        return Note(IReplacementCalls::Rename(from, to));
    }
    int Reserve(int fd, off_t offset, off_t length) override {
        return Note(IReplacementCalls::Reserve(fd, offset, length));
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        return Note(IReplacementCalls::WriteAt(fd, data, count, offset));
    }
    int Truncate(int fd, off_t length) override { return Note(IReplacementCalls::Truncate(fd, length)); }
    int Sync(int fd) override { return Note(IReplacementCalls::Sync(fd)); }

private:
    template <typename T>
    T Note(T result) {
        ++calls;
        if (!HeldAgainst(probe_, F_RDLCK)) ++unlocked;
        return result;
    }
    int probe_;
};

Bytes Tagged() {
    return TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Finish();
}

// Writes (6, 2, "new") into a tagged record file.
int WriteTagged(const std::string& path, IReplacementCalls* calls = nullptr) {
    return vt_test::WriteTaggedRecords(path, {{6, 2, B("new")}}, 1, calls) ? 1 : 0;
}

// Reads (5, 1) and (6, 2) as the program reads a tagged file: whether it read them.
int ReadTagged(const std::string& path) {
    const auto found = vt_test::ReadTaggedRecords(path, {{5, 1}, {6, 2}}, 8);
    return found && found->size() == 2 ? 1 : 0;
}

int WriteKeyed(const std::string& path, IReplacementCalls* calls = nullptr) {
    CKeyedRecordFile file(path.c_str(), nullptr, nullptr);
    file.SetFileSystem(calls);
    Bytes request = B("a new request");
    return file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0);
}

class FileLockTest : public rectest::FolderTest {
protected:
    const std::string tagged_ = dir_ / "ALRM0001.dat";
    const std::string keyed_ = dir_ / "remoterequest.001";
    WaitingSleeper waiting_;
    vt::ScopedServices waits_{nullptr, &waiting_, nullptr};
};

TEST_F(FileLockTest, EveryCallOfAWriteIsMadeWhileTheFileIsLocked) {
    struct Case {
        const char* legend;
        std::string path;
        Bytes file;
        bool secondName;
        std::function<int(IReplacementCalls*)> write;
    };
    const Case cases[] = {
        {"a tagged file replaced by a new copy", tagged_, Tagged(), false,
         [&](IReplacementCalls* c) { return WriteTagged(tagged_, c); }},
        {"a tagged file written in place", tagged_, Tagged(), true,
         [&](IReplacementCalls* c) { return WriteTagged(tagged_, c); }},
        {"the keyed request file", keyed_, KeyedImage().Record(0, B("queued")).Bytes_(), false,
         [&](IReplacementCalls* c) { return WriteKeyed(keyed_, c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        fs::remove(c.path);
        fs::remove(dir_ / "second name");
        vt_test::WriteFile(c.path, c.file);
        if (c.secondName) fs::create_hard_link(c.path, dir_ / "second name");
        const int probe = ::open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        ProbingCalls calls(probe);

        EXPECT_EQ(c.write(&calls), 1);
        EXPECT_GT(calls.calls, 0);
        EXPECT_EQ(calls.unlocked, 0) << "calls made while another program could have read or written";
        EXPECT_FALSE(HeldAgainst(probe, F_WRLCK)) << "the lock ends with the write";
        ::close(probe);
    }
}

TEST_F(FileLockTest, AFileAnotherProgramHoldsIsTriedAgainUntilItIsFreeOrTheTriesRunOut) {
    struct Case {
        const char* legend;
        std::string path;
        OtherProgram::Kind held;
        int freeAfter;  // waits until the other program lets go; 0: it never does
        std::function<int()> run;
        int result;
        int waits;
    };
    const Case cases[] = {
        {"a write while another program reads", tagged_, OtherProgram::kShared, 3,
         [&] { return WriteTagged(tagged_); }, 1, 3},
        {"a write while another program writes", tagged_, OtherProgram::kExclusive, 3,
         [&] { return WriteTagged(tagged_); }, 1, 3},
        {"a write of a file held to the end", tagged_, OtherProgram::kExclusive, 0,
         [&] { return WriteTagged(tagged_); }, 0, 60},
        {"a request while another program writes", keyed_, OtherProgram::kExclusive, 3,
         [&] { return WriteKeyed(keyed_); }, 1, 3},
        {"a request file held to the end", keyed_, OtherProgram::kExclusive, 0,
         [&] { return WriteKeyed(keyed_); }, 0, 60},
        {"a read while another program writes", tagged_, OtherProgram::kExclusive, 3,
         [&] { return ReadTagged(tagged_); }, 1, 3},
        {"a read while another program reads: no wait", tagged_, OtherProgram::kShared, 0,
         [&] { return ReadTagged(tagged_); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const Bytes before = c.path == keyed_ ? KeyedImage().Record(0, B("queued")).Bytes_() : Tagged();
        vt_test::WriteFile(c.path, before);
        fs::remove(dir_ / "FileErrors.txt");
        OtherProgram other(c.path, c.held);
        waiting_.waits = 0;
        waiting_.onWait = [&](int wait) {
            if (wait == c.freeAfter) other.Release();
        };

        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(waiting_.waits, c.waits);
        const std::string log = vt_test::ReadText(dir_ / "FileErrors.txt");
        if (c.result == 0) {
            EXPECT_EQ(vt_test::ReadBytes(c.path), before)
                << "a write that never had the file changes nothing";
            EXPECT_NE(log.find(c.path + " (tries:60 cause:12)\n"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        other.Release();
        fs::remove(c.path);
    }
}

TEST_F(FileLockTest, AFileReplacedWhileTheWriteWaitedIsWrittenAsItIsNow) {
    // Another program holds the file, replaces it by a new copy with a record of its own and
    // lets go: the write takes the new copy, keeping that record, never the one it first opened.
    vt_test::WriteFile(tagged_, Tagged());
    OtherProgram other(tagged_, OtherProgram::kExclusive);
    const Bytes theirs =
        TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Record(7, 7, B("theirs")).Finish();
    waiting_.onWait = [&](int wait) {
        if (wait != 1) return;
        vt_test::WriteFile(dir_ / "their copy", theirs);
        fs::rename(dir_ / "their copy", tagged_);
        other.Release();
    };

    EXPECT_EQ(WriteTagged(tagged_), 1);
    EXPECT_EQ(waiting_.waits, 1);
    EXPECT_EQ(
        vt_test::ReadBytes(tagged_),
        TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Record(7, 7, B("theirs")).Finish());
}

}  // namespace
