// A write in place must go in an order that can be undone (room first, the new bytes past the
// old end, then the changed bytes from the last to the first, those of one piece in one call)
// and, whichever call fails, must leave the file holding its old bytes; when the put-back fails
// too, it stops there and the log says so. Failures that a full tmpfs never gives (a short write
// over old bytes, a failed sync) come through injected calls, each in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "sharedfiles/replacement_file.h"
#include "suite/record_fixtures.h"

using rectest::B;
using rectest::Bytes;

namespace {

// The real calls, noted in order; the calls numbered `failAt` and `alsoFailAt` (from 1) fail as
// a full or broken disk fails them: a write puts half its bytes down first.
class NotingCalls : public IReplacementCalls {
public:
    int failAt = 0;
    int alsoFailAt = 0;
    int reserveError = ENOSPC;
    std::vector<std::string> calls;

    int Reserve(int fd, off_t offset, off_t length) override {
        if (Failing("reserve " + std::to_string(offset) + "+" + std::to_string(length)))
            return Fail(reserveError);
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
        const auto n = static_cast<int>(calls.size());
        return n == failAt || n == alsoFailAt;
    }
    static int Fail(int err) {
        errno = err;
        return -1;
    }
};

class WriteInPlaceTest : public rectest::FolderTest {
protected:
    // Writes `after` over a file holding `before` with the given calls; the answer.
    bool Write(const Bytes& before, const Bytes& after, IReplacementCalls& calls,
               const std::vector<std::size_t>& pieces = {}) {
        vt_test::WriteFile(path_, before);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const bool written = WriteInPlace(fd, path_, before, after, pieces, calls) == InPlaceResult::kWritten;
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
    std::vector<std::size_t> pieces = {};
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
    {"the changed bytes of one piece in one call, those of another apart",
     B("aaaa-bbbb-cccc"),
     B("aXaY-bbbb-cYYc"),
     {"write 11+2", "write 1+3", "sync"},
     {0, 5, 10}},
};

TEST_F(WriteInPlaceTest, TheNewEndComesFirstThenTheChangedBytesFromTheLastToTheFirst) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.legend);
        NotingCalls calls;
        EXPECT_TRUE(Write(c.before, c.after, calls, c.pieces));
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
            EXPECT_FALSE(Write(c.before, c.after, calls, c.pieces));
            EXPECT_EQ(vt_test::ReadBytes(path_), c.before);
            // The undo ends by cutting the file to its old length and syncing it.
            ASSERT_GE(calls.calls.size(), 2u);
            EXPECT_EQ(calls.calls[calls.calls.size() - 2], "truncate " + std::to_string(c.before.size()));
            EXPECT_EQ(calls.calls.back(), "sync");
            // An undo that succeeded leaves nothing to say in the log.
            EXPECT_FALSE(std::filesystem::exists(dir_ / "FileErrors.txt"));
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

TEST_F(WriteInPlaceTest, AFailedPutBackStopsTheUndoThereAndIsLogged) {
    // Whichever call of the write fails, and then whichever call of its put-back: the put-back
    // goes no further (no run in front is put back, the file is not cut, not synced), the
    // answer is failure, and the log names the file and the cause.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.legend);
        for (int failAt = 1; failAt <= static_cast<int>(c.calls.size()); ++failAt) {
            NotingCalls undone;
            undone.failAt = failAt;
            ASSERT_FALSE(Write(c.before, c.after, undone, c.pieces));
            for (auto putBack = static_cast<std::size_t>(failAt) + 1; putBack <= undone.calls.size();
                 ++putBack) {
                const std::string& call = undone.calls[putBack - 1];
                SCOPED_TRACE(c.calls[static_cast<std::size_t>(failAt - 1)] + " fails, then its put-back " +
                             call);
                std::filesystem::remove(dir_ / "FileErrors.txt");
                NotingCalls calls;
                calls.failAt = failAt;
                calls.alsoFailAt = static_cast<int>(putBack);
                EXPECT_FALSE(Write(c.before, c.after, calls, c.pieces));
                EXPECT_EQ(calls.calls.size(), putBack) << "no call after the failed put-back";
                const int cause = call.starts_with("write") ? 13 : 10;  // disk full; hard I/O
                const std::string log = vt_test::ReadText(dir_ / "FileErrors.txt");
                EXPECT_TRUE(log.ends_with(
                    " " + path_ + " (write failed and not undone, cause:" + std::to_string(cause) + ")\n"))
                    << log;
                EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
            }
        }
    }
}

TEST_F(WriteInPlaceTest, APutBackThatFailsLeavesTheHeaderUnsealedAndTheNewEndInPlace) {
    // The write fails at its last sync, when every byte is written; the put-back then writes
    // the old byte at 5, the old header at 0, cuts the new end and syncs. A put-back write that
    // fails puts half its bytes down first.
    struct PutBack {
        const char* legend;
        int failAt;
        Bytes file;
    };
    const PutBack cases[] = {
        {"the first old byte is refused: the new header stays", 7, B("hhHH-\xFFld+new")},
        {"the old header is refused half-way: the new end stays", 8, B("HhHH-old+new")},
        {"the cut is refused: the new end stays", 9, B("HHHH-old+new")},
        {"the last sync is refused", 10, B("HHHH-old")},
    };
    for (const PutBack& c : cases) {
        SCOPED_TRACE(c.legend);
        NotingCalls calls;
        calls.failAt = 6;
        calls.alsoFailAt = c.failAt;
        EXPECT_FALSE(Write(B("HHHH-old"), B("hhHH-\xFFld+new"), calls));
        EXPECT_EQ(vt_test::ReadBytes(path_), c.file);
    }
}

TEST_F(WriteInPlaceTest, AFileAnotherProgramChangedSinceItWasReadIsNeitherWrittenNorCut) {
    struct Moved {
        const char* legend;
        Bytes onDisk;
        Bytes read;
    };
    const Moved cases[] = {
        {"another program appended", B("head-body+theirs"), B("head-body")},
        {"another program cut it", B("head"), B("head-body")},
    };
    for (const Moved& c : cases) {
        SCOPED_TRACE(c.legend);
        vt_test::WriteFile(path_, c.onDisk);
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        NotingCalls calls;
        EXPECT_EQ(WriteInPlace(fd, path_, c.read, B("HEAD-body+mine"), {}, calls), InPlaceResult::kMoved);
        EXPECT_EQ(CutInPlace(fd, c.read, 4, calls), InPlaceResult::kMoved);
        ::close(fd);
        EXPECT_EQ(vt_test::ReadBytes(path_), c.onDisk);
        EXPECT_TRUE(calls.calls.empty());
    }
}

}  // namespace
