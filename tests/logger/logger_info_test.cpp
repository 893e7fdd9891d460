// The information block read per logger type from capture files, the firmware id of the
// memory loggers, the site strings and the copy of one logger's image to another.
#include "logger/logger_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "info_capture_files.h"
#include "platform/le_bytes.h"

namespace infotest {
namespace {

enum class Capture { kRecords, kRecordsNoEnd, kBlocks };

struct Patch {
    std::size_t offset;  // in the block
    Bytes bytes;
};

Bytes Text(const char* s, std::size_t n) {
    return Bytes(s, s + n);
}

struct ReadCase {
    const char* legend;
    int type;
    int flag;
    Capture capture;
    std::size_t blockOffset;  // where the logger's bytes land
    std::size_t length;       // bytes the logger sends (after the 12-byte head of block replies)
    std::vector<Patch> patches;
    int result;
    int typeAfter;
    std::uint32_t validAfter;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytesAfter;  // block offset, value
    const char* zone;                                              // null: no site stored
    const char* location;
};

// The logger's bytes: a filler that no check below looks for, then the patches.
Bytes LoggerBytes(const ReadCase& c) {
    Bytes data(c.length, 0x41);
    for (const Patch& p : c.patches) {
        const std::size_t at = p.offset - c.blockOffset;
        if (at + p.bytes.size() <= data.size())
            std::copy(p.bytes.begin(), p.bytes.end(), data.begin() + static_cast<long>(at));
    }
    return data;
}

Bytes CaptureOf(const ReadCase& c) {
    Bytes data = LoggerBytes(c);
    switch (c.capture) {
        case Capture::kRecords: return HexCapture(data);
        case Capture::kRecordsNoEnd: return HexCapture(data, false);
        case Capture::kBlocks: {
            Bytes withHead(12, 0x7E);
            withHead.insert(withHead.end(), data.begin(), data.end());
            return BlockCapture(withHead);
        }
    }
    return {};
}

TEST(ReadInfoBlock, EachTypeReadsItsBlockFixesYearsAndTakesTheSite) {
    const std::vector<ReadCase> cases = {
        {"ascii type: serial number, three years",
         1,
         1,
         Capture::kRecords,
         0,
         74,
         {{0, {0xD2, 0x04}}, {9, {124}}, {43, {99}}, {57, {200}}},
         1,
         1,
         1,
         {{9, 24}, {43, 99}, {57, 0}},
         "__12",
         "_34"},
        {"the low byte of the type code counts",
         0x100 | 1,
         1,
         Capture::kRecords,
         0,
         74,
         {{0, {0x05, 0x00}}},
         1,
         1,
         1,
         {},
         "__00",
         "_05"},
        {"without the end record when the flag does not ask for it",
         2,
         0,
         Capture::kRecordsNoEnd,
         0,
         74,
         {{0, {0x05, 0x00}}},
         1,
         2,
         1,
         {},
         "__00",
         "_05"},
        {"type 3: an eight-character id, normalised, no site known",
         3,
         1,
         Capture::kRecords,
         0,
         184,
         {{14, Text("_ab1c.23", 8)}, {94, {150}}, {11, {101}}, {5, {7}}},
         1,
         3,
         1,
         {{94, 50}, {11, 1}, {5, 7}, {14, '_'}, {15, 'A'}, {19, '_'}},
         "_AB1",
         "C_2"},
        {"type 10: site text at 44",
         10,
         1,
         Capture::kBlocks,
         0,
         384,
         {{44, Text("_ZN01007", 8)}, {43, {150}}, {13, {199}}, {7, {23}}},
         1,
         10,
         1,
         {{43, 50}, {13, 99}, {7, 23}},
         "ZN01",
         "007"},
        {"type 11: site text at 38, four years",
         11,
         1,
         Capture::kBlocks,
         0,
         426,
         {{38, Text("_AB12345", 8)}, {51, {101}}, {19, {100}}},
         1,
         11,
         1,
         {{51, 1}, {19, 0}},
         "AB12",
         "345"},
        {"type 66 whose model nibble is 7 is a type 11",
         66,
         1,
         Capture::kBlocks,
         0,
         426,
         {{38, Text("_AB12345", 8)}, {54, {0x17}}},
         1,
         11,
         1,
         {},
         "AB12",
         "345"},
        {"type 66 with another model nibble stays 66",
         66,
         1,
         Capture::kBlocks,
         0,
         426,
         {{38, Text("_AB12345", 8)}, {54, {0x76}}},
         1,
         66,
         1,
         {},
         "AB12",
         "345"},
        {"type 12 without the flag: the setup block only, no years, no site",
         12,
         0,
         Capture::kBlocks,
         0,
         426,
         {{38, Text("_AB12345", 8)}, {51, {150}}},
         1,
         12,
         1,
         {{51, 150}},
         nullptr,
         nullptr},
        {"type 12 with the flag: the setup extension follows the block",
         12,
         1,
         Capture::kBlocks,
         0,
         426 + 20,
         {{38, Text("_CD34567", 8)}, {51, {150}}, {426, {0x01, 0x11}}, {445, {0x22}}},
         1,
         12,
         1,
         {{51, 50}, {426, 0x01}, {427, 0x11}, {445, 0x22}, {446, 0x00}, {535, 0x00}},
         "CD34",
         "567"},
        {"type 49: serial number at 18",
         49,
         1,
         Capture::kRecords,
         0,
         224,
         {{18, {0x29, 0x09}}, {17, {120}}},
         1,
         49,
         1,
         {{17, 20}},
         "__23",
         "_45"},
        {"type 53: site text at 74",
         53,
         1,
         Capture::kRecords,
         0,
         224,
         {{74, Text("_QQ77123", 8)}},
         1,
         53,
         1,
         {},
         "QQ77",
         "123"},
        {"type 58: 400 bytes, site text at 44",
         58,
         1,
         Capture::kBlocks,
         0,
         400,
         {{44, Text("_RR88456", 8)}},
         1,
         58,
         1,
         {},
         "RR88",
         "456"},
        {"type 71: site text at 2, years 21 33 39",
         71,
         1,
         Capture::kBlocks,
         0,
         224,
         {{2, Text("_TT99001", 8)}, {21, {121}}, {33, {133}}, {39, {139}}},
         1,
         71,
         1,
         {{21, 21}, {33, 33}, {39, 39}},
         "TT99",
         "001"},
        {"type 75: the block lies at 512",
         75,
         1,
         Capture::kBlocks,
         512,
         252,
         {{514, Text("_WW11222", 8)}, {555, {155}}, {543, {143}}},
         1,
         75,
         1,
         {{555, 55}, {543, 43}},
         "WW11",
         "222"},
        {"marks in a site id from the logger never reach the stored ids",
         11,
         1,
         Capture::kBlocks,
         0,
         426,
         {{38, Text("_a/.:\x01"
                    "b9",
                    8)}},
         1,
         11,
         1,
         {},
         "A___",
         "_B9"},
        {"records without the end record when it is asked for",
         1,
         1,
         Capture::kRecordsNoEnd,
         0,
         74,
         {{0, {0xD2, 0x04}}},
         0,
         1,
         0,
         {{0, 0xD2}},
         nullptr,
         nullptr},
        {"a reply shorter than the block",
         10,
         1,
         Capture::kBlocks,
         0,
         300,
         {{44, Text("_ZN01007", 8)}},
         0,
         10,
         0,
         {},
         nullptr,
         nullptr},
        {"more than the block when the exact length is asked for",
         10,
         1,
         Capture::kBlocks,
         0,
         390,
         {},
         0,
         10,
         0,
         {},
         nullptr,
         nullptr},
        {"more than the block when it is not",
         10,
         0,
         Capture::kBlocks,
         0,
         390,
         {{44, Text("_ZN01007", 8)}},
         1,
         10,
         1,
         {},
         "ZN01",
         "007"},
        {"a type without an information block",
         7,
         1,
         Capture::kRecords,
         0,
         74,
         {},
         0,
         56,
         1,
         {},
         nullptr,
         nullptr},
        {"type 0", 0, 1, Capture::kRecords, 0, 74, {}, 0, 56, 1, {}, nullptr, nullptr},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.legend);
        CaptureRig rig;
        CLoggerInfo info;
        info.SetLoggerType(56, 1);
        const std::string file = rig.Capture(CaptureOf(c));
        EXPECT_EQ(info.ReadInfoBlock(rig.link, c.type, c.flag, file.c_str()), c.result);
        EXPECT_EQ(info.GetLoggerType(), c.typeAfter);
        EXPECT_EQ(info.Image().valid, c.validAfter);
        for (const auto& [offset, value] : c.bytesAfter)
            EXPECT_EQ(info.Image().block[offset], value) << offset;
        if (c.zone) {
            ASSERT_NE(info.GetZoneId(), nullptr);
            ASSERT_NE(info.GetLocationId(), nullptr);
            EXPECT_STREQ(info.GetZoneId(), c.zone);
            EXPECT_STREQ(info.GetLocationId(), c.location);
        } else {
            EXPECT_EQ(info.GetZoneId(), nullptr);
            EXPECT_EQ(info.GetLocationId(), nullptr);
        }
        EXPECT_EQ(info.GetZoneText(), nullptr);
        EXPECT_EQ(info.GetLocationText(), nullptr);
    }
}

TEST(ReadInfoBlock, SetupExtensionIsClearedBeforeTheRead) {
    CaptureRig rig;
    CLoggerInfo info;
    auto ext = info.Image().SetupExtension();
    std::fill(ext.begin(), ext.end(), std::uint8_t{0xEE});
    Bytes reply(12 + 426, 0x30);
    const std::string file = rig.Capture(BlockCapture(reply));
    ASSERT_EQ(info.ReadInfoBlock(rig.link, 13, 1, file.c_str()), 1);
    for (std::uint8_t b : info.Image().SetupExtension()) ASSERT_EQ(b, 0);
}

TEST(ReadInfoBlock, MemoryLoggersAreTypedByTheirFirmware) {
    struct Case {
        const char* legend;
        Bytes firmware;
        int result;
        int typeAfter;
        std::uint32_t validAfter;
    };
    const std::vector<Case> cases = {
        {"product 138, variant 6", {138, 0x06, 2, 1, 0, 0}, 1, 15, 0},
        {"product 138, variant 5", {138, 0x05, 2, 1, 0, 0}, 1, 14, 0},
        {"product 138, variant 9", {138, 0x09, 2, 1, 0, 0}, 1, 14, 0},
        {"product 138 + 256 is another product", {138, 0x46, 2, 1, 0, 0}, 1, 56, 1},
        {"product 10", {10, 0x06, 2, 1, 0, 0}, 1, 56, 1},
        // A short reply still leaves its bytes in the image, and they are decoded.
        {"a reply too short, product 138 variant 6", {138, 0x06, 2}, 0, 15, 0},
        {"a reply too short, product 138 variant 5", {138, 0x05}, 0, 14, 0},
        {"a reply too short, product 10", {10, 0x06, 2}, 0, 56, 1},
    };
    for (const int asked : {14, 15}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.legend) + " asked as " + std::to_string(asked));
            CaptureRig rig;
            CLoggerInfo info;
            info.SetLoggerType(56, 1);
            const std::string file = rig.Capture(c.firmware);
            EXPECT_EQ(info.ReadInfoBlock(rig.link, asked, 1, file.c_str()), c.result);
            EXPECT_EQ(info.GetLoggerType(), c.typeAfter);
            EXPECT_EQ(info.Image().valid, c.validAfter);
        }
    }
}

TEST(FirmwareId, DecodesProductVariantAndVersion) {
    struct Case {
        Bytes id;
        LoggerFirmwareVersion v;
        int supported;
    };
    const std::vector<Case> cases = {
        {{138, 0x05, 2, 1, 9, 9}, {138, 5, 2, 1}, 1}, {{138, 0x06, 3, 0, 0, 0}, {138, 6, 3, 0}, 1},
        {{138, 0x07, 3, 0, 0, 0}, {138, 7, 3, 0}, 0}, {{138, 0x45, 1, 1, 0, 0}, {394, 5, 1, 1}, 0},
        {{138, 0x85, 1, 1, 0, 0}, {650, 5, 1, 1}, 0}, {{0xFF, 0xFF, 0, 0, 0, 0}, {1023, 63, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        CLoggerInfo info;
        std::copy(c.id.begin(), c.id.end(), info.Image().FirmwareId().begin());
        const LoggerFirmwareVersion v = info.GetFirmwareId();
        EXPECT_EQ(v.product, c.v.product);
        EXPECT_EQ(v.variant, c.v.variant);
        EXPECT_EQ(v.major, c.v.major);
        EXPECT_EQ(v.minor, c.v.minor);
        EXPECT_EQ(info.IsFirmwareSupported(), c.supported) << c.v.product << "/" << int(c.v.variant);
    }
}

TEST(MemoryAreas, StatusAndAlarmAreasComeFromMemoryReplies) {
    CaptureRig rig;
    CLoggerInfo info;
    Bytes status(LoggerInfoImage::kStatusAreaSize);
    for (std::size_t i = 0; i < status.size(); ++i) status[i] = static_cast<std::uint8_t>(i * 3);
    Bytes alarms(LoggerInfoImage::kAlarmAreaSize);
    for (std::size_t i = 0; i < alarms.size(); ++i) alarms[i] = static_cast<std::uint8_t>(i * 5 + 1);
    const std::string statusFile = rig.Capture(MemoryCapture(status), "status.dec");
    const std::string alarmFile = rig.Capture(MemoryCapture(alarms), "alarm.dec");
    ASSERT_EQ(info.ReadStatusArea(rig.link, 14, statusFile.c_str()), 1);
    ASSERT_EQ(info.ReadAlarmArea(rig.link, 14, alarmFile.c_str()), 1);
    EXPECT_TRUE(std::equal(status.begin(), status.end(), info.Image().StatusArea().begin()));
    EXPECT_TRUE(std::equal(alarms.begin(), alarms.end(), info.Image().AlarmArea().begin()));
    // The neighbours stay untouched.
    EXPECT_EQ(info.Image().block[LoggerInfoImage::kStatusArea - 1], 0);
    EXPECT_EQ(info.Image().block[LoggerInfoImage::kSetupArea], 0);

    const std::string shortFile = rig.Capture(MemoryCapture(Bytes(1000, 1)), "short.dec");
    EXPECT_EQ(info.ReadStatusArea(rig.link, 14, shortFile.c_str()), 0);
    EXPECT_EQ(info.ReadAlarmArea(rig.link, 14, "missing.dec"), 0);
}

TEST(LoggerInfoLife, StartsAsTypeOneWithoutDataAndRetypes) {
    CLoggerInfo info;
    EXPECT_EQ(info.GetLoggerType(), 1);
    EXPECT_EQ(info.Image().valid, 0u);
    EXPECT_EQ(info.GetZoneId(), nullptr);
    for (std::uint8_t b : info.Image().block) ASSERT_EQ(b, 0);
    info.SetLoggerType(56, 1);
    EXPECT_EQ(info.Image().TypeCode(), 56);
    EXPECT_EQ(info.Image().ChannelCount(), FindLoggerTypeRow(56).channels);
    info.SetLoggerType(254, 0);  // no such type
    EXPECT_EQ(info.GetLoggerType(), kUnidentifiedLoggerType);
}

TEST(LoggerInfoLife, SetSiteKeepsCopiesAndNulls) {
    CLoggerInfo info;
    char zone[] = "AB12";
    info.SetSite(zone, "North", "007", nullptr);
    zone[0] = 'X';
    EXPECT_STREQ(info.GetZoneId(), "AB12");
    EXPECT_STREQ(info.GetZoneText(), "North");
    EXPECT_STREQ(info.GetLocationId(), "007");
    EXPECT_EQ(info.GetLocationText(), nullptr);
    info.SetSite(nullptr, nullptr, "008", "Tank");
    EXPECT_EQ(info.GetZoneId(), nullptr);
    EXPECT_EQ(info.GetZoneText(), nullptr);
    EXPECT_STREQ(info.GetLocationId(), "008");
    EXPECT_STREQ(info.GetLocationText(), "Tank");
}

TEST(LoggerInfoLife, CopyFromTakesTheImageAndOnlyKnownIds) {
    CLoggerInfo source, dest;
    source.SetLoggerType(12, 1);
    source.Image().block[0] = 0x12;
    source.Image().block[LoggerInfoImage::kBlockSize - 1] = 0x34;
    source.SetSite(nullptr, "source zone", nullptr, "source location");
    dest.SetSite("ZZ01", "dest zone", "009", "dest location");

    dest.CopyFrom(source);
    EXPECT_EQ(dest.GetLoggerType(), 12);
    EXPECT_EQ(dest.Image().valid, 1u);
    EXPECT_EQ(dest.Image().block, source.Image().block);
    EXPECT_STREQ(dest.GetZoneId(), "ZZ01");
    EXPECT_STREQ(dest.GetLocationId(), "009");
    EXPECT_STREQ(dest.GetZoneText(), "dest zone");

    source.SetSite("AA02", nullptr, "003", nullptr);
    dest.CopyFrom(source);
    EXPECT_STREQ(dest.GetZoneId(), "AA02");
    EXPECT_STREQ(dest.GetLocationId(), "003");
    EXPECT_STREQ(dest.GetLocationText(), "dest location");
    // The image is a copy, not shared.
    source.Image().block[0] = 0x99;
    EXPECT_EQ(dest.Image().block[0], 0x12);
}

}  // namespace
}  // namespace infotest
