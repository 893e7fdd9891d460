// A write in place must go in an order that can be undone (room first, the new bytes past the
// old end, then the changed bytes from the last to the first) and, whichever call fails, must
// leave the file holding its old bytes. Failures that a full tmpfs never gives (a short write
// over old bytes, a failed sync) come through injected calls, each in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "suite/record_fixtures.h"
#include "suite/replacement_file.h"

using rectest::B;
using rectest::Bytes;

namespace {

// The real calls, noted in order; the call numbered `failAt` (from 1) fails as a full or
// broken disk fails it: a write puts half its bytes down first, a reservation grows the file
// part of the way.
class NotingCalls : public IReplacementCalls {
public:
    int failAt = 0;
    int reserveError = ENOSPC;
    std::vector<std::string> calls;

    int Reserve(int fd, off_t offset, off_t length) override {
        if (Failing("reserve " + std::to_string(offset) + "+" + std::to_string(length))) {
            static_cast<void>(::ftruncate(fd, offset + length / 2));
            return Fail(reserveError);
        }
        return IReplacementCalls::Reserve(fd, offset, length);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        if (Failing("write " + std::to_string(offset) + "+" + std::to_string(count))) {
            static_cast<void>(::pwrite(fd, data, count / 2, offset));
            return Fail(ENOSPC);
        }
        return IReplacementCalls::WriteAt(fd, data, count, offset);
    }
    int Truncate(int fd, off_t length) override {
        if (Failing("truncate " + std::to_string(length))) return Fail(EIO);
        return IReplacementCalls::Truncate(fd, length);
    }
    int Sync(int fd) override {
        if (Failing("sync")) return Fail(EIO);
        return IReplacementCalls::Sync(fd);
    }

private:
    bool Failing(const std::string& call) {
        calls.push_back(call);
        return static_cast<int>(calls.size()) == failAt;
    }
    static int Fail(int err) {
        errno = err;
        return -1;
    }
};

class WriteInPlaceTest : public rectest::FolderTest {
protected:
    // Writes `after` over a file holding `before` with the given calls; the answer.
    bool Write(const Bytes& before, const Bytes& after, IReplacementCalls& calls) {
        vt_test::WriteFile(path_, before);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const bool written = WriteInPlace(fd, before, after, calls);
        ::close(fd);
        return written;
    }

    const std::string path_ = dir_ / "file.dat";
};

struct Case {
    const char* legend;
    Bytes before;
    Bytes after;
    std::vector<std::string> calls;  // the calls of a write that succeeds, in order
};

const Case kCases[] = {
    {"bytes past the end only", B("head-body"), B("head-body+tail"), {"reserve 9+5", "write 9+5", "sync"}},
    {"changed bytes only, the last run first",
     B("aaaa-bbbb-cccc"),
     B("aXaa-bbbb-cYYc"),
     {"write 11+2", "write 1+1", "sync"}},
    {"the new end is synced before any old byte changes",
     B("HHHH-old"),
     B("hhHH-\xFFld+new"),
     {"reserve 8+4", "write 8+4", "sync", "write 5+1", "write 0+2", "sync"}},
    {"nothing changes", B("same"), B("same"), {"sync"}},
};

TEST_F(WriteInPlaceTest, TheNewEndComesFirstThenTheChangedBytesFromTheLastToTheFirst) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.legend);
        NotingCalls calls;
        EXPECT_TRUE(Write(c.before, c.after, calls));
        EXPECT_EQ(vt_test::ReadBytes(path_), c.after);
        EXPECT_EQ(calls.calls, c.calls);
    }
}

TEST_F(WriteInPlaceTest, WhicheverCallFailsTheFileKeepsItsOldBytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.legend);
        for (int failAt = 1; failAt <= static_cast<int>(c.calls.size()); ++failAt) {
            SCOPED_TRACE(c.calls[static_cast<std::size_t>(failAt - 1)] + " fails");
            NotingCalls calls;
            calls.failAt = failAt;
            EXPECT_FALSE(Write(c.before, c.after, calls));
            EXPECT_EQ(vt_test::ReadBytes(path_), c.before);
            // The undo ends by cutting the file to its old length and syncing it.
            ASSERT_GE(calls.calls.size(), 2u);
            EXPECT_EQ(calls.calls[calls.calls.size() - 2], "truncate " + std::to_string(c.before.size()));
            EXPECT_EQ(calls.calls.back(), "sync");
        }
    }
}

TEST_F(WriteInPlaceTest, AFileSystemThatCannotReserveRoomIsWrittenAllTheSame) {
    for (const int error : {EOPNOTSUPP, ENOSYS}) {
        NotingCalls calls;
        calls.failAt = 1;
        calls.reserveError = error;
        EXPECT_TRUE(Write(B("head"), B("head+tail"), calls));
        EXPECT_EQ(vt_test::ReadBytes(path_), B("head+tail"));
    }
}

TEST_F(WriteInPlaceTest, AShorterFileIsRefusedWithoutAWrite) {
    NotingCalls calls;
    EXPECT_FALSE(Write(B("longer"), B("short"), calls));
    EXPECT_EQ(vt_test::ReadBytes(path_), B("longer"));
    EXPECT_TRUE(calls.calls.empty());
}

}  // namespace
