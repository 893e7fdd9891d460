/*
 * Exercises the platform layer: little-endian packing and fixed-width text fields in byte arrays,
 * CP-1252/UTF-8 conversion, path joining and case-insensitive lookup, and the swappable clock,
 * sleeper and UI services. The services tests install fakes through a ScopedServices scope, which
 * puts back the previous services when it ends. The death test relies on no UI services being
 * installed at that point.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/path.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/text_codec.h"
#include "support/scratch_folder.h"

namespace {

// Odd offsets show that values need no alignment: -2 at offset 3 fills bytes 3 to 6 with FE FF FF
// FF, so b[6] being 0xFF proves the write reaches the value's last byte, and 0x1234 at offset 1
// puts its low byte 0x34 first.
TEST(LeBytes, ReadsAndWritesLittleEndianAtAnyOffset) {
    std::array<std::uint8_t, 16> b{};
    vt::le::PutU16(b, 1, 0x1234);
    vt::le::PutI32(b, 3, -2);
    vt::le::PutF32(b, 9, 1.5f);
    EXPECT_EQ(b[1], 0x34);
    EXPECT_EQ(b[2], 0x12);
    EXPECT_EQ(b[3], 0xFE);
    EXPECT_EQ(b[6], 0xFF);
    EXPECT_EQ(vt::le::U16(b, 1), 0x1234);
    EXPECT_EQ(vt::le::I32(b, 3), -2);
    EXPECT_EQ(vt::le::F32(b, 9), 1.5f);
}

// A field of width 4 holds at most 3 characters plus the NUL, and reading stops at the field's end
// even when no NUL is found.
TEST(LeBytes, FixedTextFieldsStopAtTheirEnd) {
    std::array<std::uint8_t, 8> b;
    b.fill('x');
    EXPECT_EQ(vt::le::Text(b, 2, 4), "xxxx");  // no NUL inside the field
    vt::le::PutText(b, 0, 4, "abcdef");
    EXPECT_EQ(vt::le::Text(b, 0, 4), "abc");  // cut so the NUL fits
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 'x');  // nothing written past the field
}

// Text must come back byte for byte after the round trip; a code point with no CP-1252 byte, or a
// UTF-8 sequence cut at the end, each becomes a single '?'.
TEST(TextCodec, Cp1252RoundTripsThroughUtf8) {
    std::string bytes = "Caf\xE9 \x80 \x93x\x94";
    std::string utf8 = vt::Cp1252ToUtf8(bytes);
    EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(vt::Utf8ToCp1252(utf8), bytes);
    EXPECT_EQ(vt::Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // not representable
    EXPECT_EQ(vt::Utf8ToCp1252("a\xC3"), "a?");        // cut sequence
}

// The lookup returns the name as it is spelled on disk, and an empty string when any component is
// missing.
TEST(Path, FindsFilesWhoseNameDiffersOnlyInCase) {
    const vt_test::ScratchFolder scratch;
    const std::filesystem::path& dir = scratch.Path();
    std::filesystem::create_directories(dir / "SubDir");
    std::ofstream(dir / "SubDir" / "Corvane.CFG") << "x";
    std::string asked = vt::path::Join(dir.string(), "subdir/corvane.cfg");
    EXPECT_EQ(vt::path::FindCaseInsensitive(asked), (dir / "SubDir" / "Corvane.CFG").string());
    EXPECT_EQ(vt::path::FindCaseInsensitive(vt::path::Join(dir.string(), "subdir/missing")), "");
    EXPECT_EQ(vt::path::FindCaseInsensitive("sub\\x"), "");
}

// A trailing separator on the base is not doubled, an empty base adds nothing, and an absolute
// second part replaces the base.
TEST(Path, JoinAndSplit) {
    EXPECT_EQ(vt::path::Join("a", "b"), "a/b");
    EXPECT_EQ(vt::path::Join("a/", "b"), "a/b");
    EXPECT_EQ(vt::path::Join("", "b"), "b");
    EXPECT_EQ(vt::path::Join("a", "/b"), "/b");
    EXPECT_EQ(vt::path::FileName("a/b/c.txt"), "c.txt");
    EXPECT_EQ(vt::path::Folder("a/b/c.txt"), "a/b");
    EXPECT_EQ(vt::path::Folder("c.txt"), "");
    EXPECT_FALSE(vt::path::ProgramFolder().empty());
}

// The fake clock starts at 5000 ms: a 1500 ms sleep moves wall time to 6500 and monotonic time
// from 0 to 1500, and NowSeconds truncates 6500 ms to 6.
TEST(Services, FakeSleeperAdvancesTheFakeClockAndScopesRestore) {
    vt::FakeClock clock(5000);
    vt::FakeSleeper sleeper(&clock);
    vt::IClock* before = &vt::Clock();
    {
        vt::ScopedServices scope(&clock, &sleeper, nullptr);
        vt::Sleeper().SleepMillis(1500);
        EXPECT_EQ(vt::Clock().NowMillis(), 6500);
        EXPECT_EQ(vt::Clock().MonotonicMillis(), 1500);
        EXPECT_EQ(vt::Clock().NowSeconds(), 6);
    }
    EXPECT_EQ(&vt::Clock(), before);
    EXPECT_EQ(sleeper.TotalMillis(), 1500);
}

// A box shown before any UI services are installed never vanishes: a debug build stops with
// the box's text, a release build writes it to stderr and answers the refusing button.
TEST(ServicesDeathTest, BoxWithoutInstalledServicesIsNeverSilent) {
    auto show = [] {
        return vt::Ui().MessageBox(nullptr, "Disk full", "Save", vt::BoxIcon::Error, vt::BoxButtons::YesNo);
    };
#ifdef NDEBUG
    // A release build must write the box's title and text to stderr and answer No to the Yes/No
    // box.
    testing::internal::CaptureStderr();
    const vt::BoxAnswer answer = show();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Save: Disk full"), std::string::npos) << err;
    EXPECT_EQ(answer, vt::BoxAnswer::No);
#else
    EXPECT_DEATH(show(), "Save: Disk full");
#endif
}

}  // namespace
