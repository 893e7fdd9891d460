// A read of a tagged record file that another program holds through every try of its open gives
// up, and says so: its answer is neither that of a missing file nor that of a damaged one, so
// that no caller takes its contents for empty. "Another program" is a child process that holds
// the suite's lock on the file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/record_fixtures.h"
#include "support/lock_holder.h"

using rectest::B;
using rectest::Bytes;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

class HeldFileReadTest : public rectest::FolderTest {
protected:
    const std::string path_ = dir_ / "ALRM0001.dat";
};

TEST_F(HeldFileReadTest, AReadThatGaveUpOnAHeldFileIsToldApartFromAMissingOrDamagedFile) {
    const Bytes good = TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Finish();
    Bytes damaged = good;
    damaged.back() ^= 0x01;  // the checksum no longer adds up
    enum class Held { kNo, kByAnotherProgram };
    struct Case {
        const char* legend;
        std::function<void()> make;  // the file as the read finds it
        Held held;
        int records;     // ReadRecords
        int cause;       // LastCause() after each read
        int recordRead;  // ReadRecord's byte count
        bool keyFound;   // HasRecordWithKey
        int waits;       // of each read
    };
    const Case cases[] = {
        {"a good file", [&] { vt_test::WriteFile(path_, good); }, Held::kNo, 0, kCauseNone, 4, true, 0},
        {"a missing file", [&] { fs::remove(path_); }, Held::kNo, -1, kCauseFileNotFound, 0, false, 0},
        // ReadRecord and HasRecordWithKey without their verify flag read a damaged file as it is.
        {"a damaged file", [&] { vt_test::WriteFile(path_, damaged); }, Held::kNo, -1, kCauseNone, 4, true,
         0},
        {"a file another program holds", [&] { vt_test::WriteFile(path_, good); }, Held::kByAnotherProgram,
         CRecordFile::kReadHeld, kCauseLockViolation, 0, false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        c.make();
        const Bytes before = fs::exists(path_) ? vt_test::ReadBytes(path_) : Bytes{};
        std::optional<vt_test::LockHolder> other;
        if (c.held == Held::kByAnotherProgram) other.emplace(path_);
        CRecordFile file;

        std::size_t sleeps = sleeper_.Sleeps().size();
        std::array<std::uint8_t, 8> a{}, b{};
        RecordRequest second{6, 2, b.data(), 1, 8, 0, nullptr};
        RecordRequest first{5, 1, a.data(), 1, 8, 0, &second};
        EXPECT_EQ(file.ReadRecords(path_.c_str(), &first), c.records);
        EXPECT_EQ(file.LastCause(), c.cause);
        EXPECT_EQ(sleeper_.Sleeps().size() - sleeps, static_cast<std::size_t>(c.waits));

        sleeps = sleeper_.Sleeps().size();
        std::array<std::uint8_t, 8> one{};
        EXPECT_EQ(file.ReadRecord(path_.c_str(), 5, 1, one.data(), 1, 8, 0), c.recordRead);
        EXPECT_EQ(file.LastCause(), c.cause);
        EXPECT_EQ(sleeper_.Sleeps().size() - sleeps, static_cast<std::size_t>(c.waits));

        EXPECT_EQ(file.HasRecordWithKey(path_.c_str(), 5, 1, "ke", 1, 2, 4), c.keyFound);
        EXPECT_EQ(file.LastCause(), c.cause);

        if (fs::exists(path_)) {
            EXPECT_EQ(vt_test::ReadBytes(path_), before) << "a read changes nothing";
        }
    }
}

TEST_F(HeldFileReadTest, AFileLetGoBeforeTheLastTryIsReadAsAnyOther) {
    vt_test::WriteFile(path_, TaggedImage().Record(5, 1, B("keep")).Finish());
    vt_test::LockHolder other(path_);
    // The other program lets go while the read waits for its third try.
    struct ReleasingSleeper final : vt::ISleeper {
        vt_test::LockHolder* other;
        int waits = 0;
        void SleepMillis(std::int64_t) override {
            if (++waits == 2) other->Release();
        }
    } sleeper;
    sleeper.other = &other;
    vt::ScopedServices waits{nullptr, &sleeper, nullptr};
    std::array<std::uint8_t, 8> a{};
    RecordRequest node{5, 1, a.data(), 1, 8, 0, nullptr};
    CRecordFile file;
    EXPECT_EQ(file.ReadRecords(path_.c_str(), &node), 0);
    EXPECT_EQ(file.LastCause(), kCauseNone);
    EXPECT_EQ(node.bytesRead, 4);
    EXPECT_EQ(sleeper.waits, 2);
}

}  // namespace
