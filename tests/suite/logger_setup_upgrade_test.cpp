/*
 * Tests that UpgradeLoggerSetup moves a stored logger setup record from any older layout (100 to
 * 300) into layout 310, and that ReadLoggerSetup reads such records back from a record store. Two
 * tables drive the layout checks: kGroups and kHeadFields give each field group's offset in every
 * old layout and in layout 310, its element size, the byte to probe and how many elements it has.
 * Separate tests cover the fields an older layout lacks, the conversion rules, and versions 310,
 * unknown versions and short input. The LoggerStore fixture writes records into a scratch store so
 * that the version, size, key and checksum checks of the read path are exercised.
 */
#include "suite/logger_setup_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "records_test_support.h"
#include "suite/record_store.h"

namespace {

namespace le = vt::le;
using R = LoggerSetupRecord;

// Every upgrade and every defaults record in this file is built from these same settings, so
// output bytes can be compared one for one against LoadSetupRecordDefaults.
LoggerSetupDefaults TestDefaults() {
    return records_test::TestSetupDefaults();
}

// kOldVersions, kSizes and Group::at are parallel by index; for example, index 4 is layout 220,
// which is 3180 bytes long. The first test checks each size against SetupRecordSizeForVersion.
constexpr int kOldVersions[] = {100, 120, 200, 210, 220, 230, 240, 250, 300};
constexpr int kSizes[] = {844, 1810, 1820, 1840, 3180, 6144, 6536, 6946, 10996};
// X is negative, so every use of Group::at must skip it before turning it into an index.
constexpr int X = -1;

// A field group: where it lies in each older layout (X: not there) and in layout 310, the
// size of one element, the byte of an element that carries the marker, and how many elements
// each layout holds.
struct Group {
    const char* name;
    // Offsets in kOldVersions order. For kHeadFields, stride is the field's width in bytes rather
    // than an element step.
    int at[9];
    int now;
    // Zero means the step depends on the layout and comes from Stride() rather than this field.
    int stride;
    // Offset inside each element where the first test writes its marker.
    int probe;
    bool channelCount;           // 7 / 10 / 16 elements by layout; else one element
    bool lostBefore210 = false;  // not carried from layouts 120 and 200
};

// Other tests index this table directly: kGroups[10] is the channel blocks and kGroups[16] the
// 41-byte texts. Reordering rows breaks those tests.
const Group kGroups[] = {
    {"head byte", {20, 20, 20, 20, 20, 20, 20, 20, 20}, 20, 1, 0, false},
    {"start time", {X, 108, 108, 108, 108, 112, 112, 112, 112}, 112, 4, 2, false},
    {"interval", {X, 112, 112, 112, 112, 116, 116, 116, 116}, 116, 4, 2, false},
    {"int32 group A", {X, 120, 120, 120, 120, 124, 124, 124, 124}, 124, 4, 1, true},
    {"int32 group B", {X, 160, 160, 160, 160, 164, 164, 164, 188}, 188, 4, 1, true},
    {"flag group 1", {X, 200, 200, 200, 200, 204, 204, 204, 252}, 252, 1, 0, true},
    {"flag group 2", {X, X, X, 210, 210, 214, 214, 214, 268}, 268, 1, 0, true},
    {"flag group 3", {X, X, X, 220, 220, 224, 224, 224, 284}, 284, 1, 0, true},
    {"flag group 4", {X, X, X, 230, 230, 234, 234, 234, 300}, 300, 1, 0, true},
    {"pager", {X, X, X, X, X, X, 244, 244, 316}, 316, 31, 3, false},
    {"channel blocks", {214, 210, 210, 240, 240, 244, 276, 276, 348}, 348, 90, 40, true},
    {"channel names", {X, 1110, 1110, 1140, 1140, 1144, 1176, 1176, 1788}, 1788, 32, 2, true},
    {"units blocks", {X, 1430, 1430, 1460, 1460, 1464, 1496, 1496, 2300}, 2300, 38, 5, true, true},
    {"per-channel blocks", {X, X, X, X, 1840, 1844, 1876, 1876, 2908}, 2908, 0, 100, true},
    {"polling group", {X, X, X, X, 3140, 3144, 3536, 3536, 5564}, 5564, 40, 3, false},
    {"296-byte blocks", {X, X, X, X, X, 3184, 3576, 3576, 5604}, 5604, 296, 100, true},
    {"41-byte texts", {X, X, X, X, X, X, X, 6536, 10340}, 10340, 41, 3, true},
};

// Example: channel blocks have 7 elements in layout 100, 10 in layouts 120 to 250, and 16 in
// layouts 300 and 310.
int Elements(const Group& g, int version) {
    if (!g.channelCount) return 1;
    if (version == 100) return 7;
    return version >= 300 ? 16 : 10;
}

// Per-channel blocks were 130 bytes before layout 240 and are 166 bytes since.
int Stride(const Group& g, int version) {
    // Example: element 3 of the per-channel blocks starts at 1840 + 3 * 130 = 2230 in layout 220
    // and should land at 2908 + 3 * 166 = 3406 in layout 310.
    if (g.stride != 0) return g.stride;
    return version < 240 ? 130 : 166;
}

// Writes one distinct marker into the probe byte of each element of each group that the old layout
// has, upgrades, then looks for every marker at its layout-310 position.
TEST(UpgradeLoggerSetupTest, MarkersLandWhereTheCurrentLayoutSays) {
    for (int v = 0; v < 9; ++v) {
        const int version = kOldVersions[v];
        SCOPED_TRACE("layout " + std::to_string(version));
        ASSERT_EQ(SetupRecordSizeForVersion(version), kSizes[v]);
        std::vector<std::uint8_t> old(static_cast<std::size_t>(kSizes[v]), 0);
        // Connection type 1 keeps the dial-mode rule from rewriting bytes 61 and 109.
        old[61] = 1;  // connection type

        // Markers 0xC1 and up: no default of any probed byte takes such a value.
        struct Placed {
            const Group* group;
            int element;
            std::uint8_t marker;
        };
        std::vector<Placed> placed;
        int k = 0;
        for (const Group& g : kGroups) {
            if (g.at[v] == X) continue;
            for (int e = 0; e < Elements(g, version); ++e) {
                // Markers run from 0xC1 to 0xFC and repeat after 60 elements. Each check compares
                // only its own position, so a repeat elsewhere does not hide a misplaced byte.
                const std::uint8_t marker = static_cast<std::uint8_t>(0xC1 + k++ % 60);
                // Example: channel block 2 in layout 100 gets its marker at 214 + 2 * 90 + 40 =
                // 434.
                old[static_cast<std::size_t>(g.at[v] + e * Stride(g, version) + g.probe)] = marker;
                placed.push_back({&g, e, marker});
            }
        }

        R out;
        UpgradeLoggerSetup(old, version, out, TestDefaults());
        R defaults;
        LoadSetupRecordDefaults(defaults, TestDefaults());

        for (const Placed& p : placed) {
            const Group& g = *p.group;
            // The same element in layout 310 sits at 348 + 2 * 90 + 40 = 568.
            const std::size_t at = static_cast<std::size_t>(g.now + p.element * Stride(g, 310) + g.probe);
            SCOPED_TRACE(std::string(g.name) + " element " + std::to_string(p.element));
            // Units blocks of layouts 120 and 200 are dropped, so their slots must hold the
            // default, not the marker.
            if (g.lostBefore210 && version < 210) {
                EXPECT_EQ(out.bytes[at], defaults.bytes[at]) << "not carried over";
            } else {
                EXPECT_EQ(out.bytes[at], p.marker);
            }
        }
        // Channels that the old layout lacks keep their defaults.
        for (int e = Elements(kGroups[10], version); e < 16; ++e) {
            const std::size_t block = 348 + static_cast<std::size_t>(e) * 90;
            EXPECT_EQ(le::F32(out.bytes, block + 12), 1.0f) << "channel " << e;
            EXPECT_EQ(out.bytes[block + 40], 0) << "channel " << e;
        }
        // Fields that exist only in layout 310 keep their defaults.
        EXPECT_EQ(le::I32(out.bytes, 12404), 7);
        // Like the int32 at 12404, this byte lies past 10340 + 16 * 41 = 10996, the end of the
        // last old group, so only the defaults can set it.
        EXPECT_EQ(out.bytes[12322], 'A');
    }
}

// Fields that lie outside the groups above, where each layout has them (X: not there or not
// carried as they stand): the head fields 0 to 59 and 62 to 69, the telephone text, the value
// at 70 once it is a float, the float at 74, the dial mode (cleared before layout 240) and
// the byte behind it.
const Group kHeadFields[] = {
    {"head 0..59", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 60, 0, false},
    {"head 62..69", {62, 62, 62, 62, 62, 62, 62, 62, 62}, 62, 8, 0, false},
    {"telephone", {74, 74, 74, 74, 74, 78, 78, 78, 78}, 78, 31, 0, false},
    {"float at 70", {X, X, X, X, X, 70, 70, 70, 70}, 70, 4, 0, false},
    {"float at 74", {X, X, X, X, X, 74, 74, 74, 74}, 74, 4, 0, false},
    {"dial mode", {X, X, X, X, X, X, 109, 109, 109}, 109, 1, 0, false},
    {"byte 110", {X, 106, 106, 106, 106, 110, 110, 110, 110}, 110, 1, 0, false},
};

// Every byte of every element that an older layout holds arrives in the current layout, so a
// move that stops one byte short, or starts one late, is caught wherever it lies. The record is
// filled with a pattern that no default takes; only the bytes that a special rule or the
// fix-up would rewrite are set to values those leave alone.
TEST(UpgradeLoggerSetupTest, EveryByteOfEveryGroupIsCarried) {
    // Loaded once and used only for the bytes that a 166-byte per-channel block has beyond an old
    // 130-byte one.
    R defaults;
    LoadSetupRecordDefaults(defaults, TestDefaults());
    for (int v = 0; v < 9; ++v) {
        const int version = kOldVersions[v];
        SCOPED_TRACE("layout " + std::to_string(version));
        const Group& blocks = kGroups[10];
        const Group& texts = kGroups[16];
        std::vector<std::uint8_t> old(static_cast<std::size_t>(kSizes[v]));
        // Neighbouring bytes always differ and the pattern repeats only every 101 bytes. A copy
        // shifted by 1 to 100 bytes therefore compares unequal values and is caught.
        for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(0x80 + i % 101);
        old[61] = 1;  // connection type: the dial-mode rule leaves it alone
        for (int e = 0; e < Elements(blocks, version); ++e) {
            // Channel blocks keep a 90-byte step in every layout, so no Stride() call is needed
            // here.
            const std::size_t block = static_cast<std::size_t>(blocks.at[v] + e * 90);
            old[block + 10] = 0;  // kind 0 with valid options: nothing to clear or reset
            // SpecialRules shows the correction pass turning option mode 5 in channel 0 into 1.
            // Storing 1 here gives that pass nothing to rewrite.
            le::PutI32(old, block + 62, 1);
            old[block + 71] = 0;
        }
        // Byte 40 of each 41-byte text is forced to 0 by the correction pass, as SpecialRules
        // shows, so it is zeroed beforehand to stay comparable.
        if (texts.at[v] != X) {
            for (int e = 0; e < Elements(texts, version); ++e)
                old[static_cast<std::size_t>(texts.at[v] + e * 41 + 40)] = 0;
        }
        // Layout 100's telephone text is copied up to its terminator; the later layouts move
        // the whole field.
        if (version == 100) old[74 + 30] = 0;

        R out;
        UpgradeLoggerSetup(old, version, out, TestDefaults());

        // Compares the first width bytes of each element, then requires any remaining bytes up to
        // the layout-310 step to equal the defaults. It stops at the first mismatch, so a shifted
        // group yields one failure rather than hundreds.
        auto check = [&](const Group& g, int elements) {
            const int oldStride = Stride(g, version);
            // For head fields the width is the field size (for example, 31 for the telephone
            // text). For per-channel blocks it is the old step, 130 or 166.
            const int width = g.stride != 0 ? g.stride : oldStride;
            for (int e = 0; e < elements; ++e) {
                const std::size_t from = static_cast<std::size_t>(g.at[v] + e * oldStride);
                const std::size_t to = static_cast<std::size_t>(g.now + e * Stride(g, 310));
                for (int i = 0; i < width; ++i) {
                    if (out.bytes[to + static_cast<std::size_t>(i)] !=
                        old[from + static_cast<std::size_t>(i)]) {
                        ADD_FAILURE() << g.name << " element " << e << " byte " << i << " (old offset "
                                      << from + static_cast<std::size_t>(i) << ")";
                        return;
                    }
                }
                // The bytes that a 166-byte block has beyond an old 130-byte one keep the defaults.
                for (int i = width; i < Stride(g, 310); ++i) {
                    const std::size_t at = to + static_cast<std::size_t>(i);
                    if (out.bytes[at] != defaults.bytes[at]) {
                        ADD_FAILURE() << g.name << " element " << e << " byte " << i << " is not the default";
                        return;
                    }
                }
            }
        };
        for (const Group& g : kHeadFields) {
            if (g.at[v] != X) check(g, 1);
        }
        // Below layout 230 the int32 at 70 is converted to a float, so its bytes are not carried;
        // the value is compared instead, for example 25 becoming 25.0f.
        if (version < 230) {
            EXPECT_EQ(le::F32(out.bytes, 70), static_cast<float>(le::I32(old, 70))) << "int32 at 70";
        }
        for (const Group& g : kGroups) {
            // Units blocks of layouts before 210 are skipped here for the same reason as in the
            // marker test.
            if (g.at[v] == X || (g.lostBefore210 && version < 210)) continue;
            check(g, Elements(g, version));
        }
    }
}

// A field that an older layout lacks takes the default of the first later layout that has it,
// and those defaults differ from a new record's in places: the middle flag groups of layouts
// 210 to 230 are set, and only the current layout sets a channel block's option mode and the
// values of the first 296-byte block.
TEST(UpgradeLoggerSetupTest, MissingFieldsTakeTheDefaultsOfTheLayoutThatAddsThem) {
    // Each case upgrades an all-zero record of the given version and reads one value at a
    // layout-310 offset, so a nonzero expectation can only come from the defaults.
    struct Case {
        const char* legend;
        int version;
        std::size_t offset;
        char kind;  // 'b' byte, 'h' int16, 'i' int32, 'f' float32
        double value;
    };
    // Example: the start time expected is (1700003600 / 86400 + 1) * 86400 = 19676 * 86400 =
    // 1700006400, the next multiple of 86400 above 1700003600.
    const Case cases[] = {
        {"flag group 2, element 9, from layout 210", 120, 268 + 9, 'b', 1},
        {"flag group 3, element 0, from layout 210", 100, 284, 'b', 1},
        {"flag group 2, element 10, from layout 310", 120, 268 + 10, 'b', 0},
        {"flag group 4 from layout 210", 200, 300 + 3, 'b', 1},
        {"start time from layout 120", 100, 112, 'i', (1700003600 / 86400 + 1) * 86400},
        {"interval from layout 120", 100, 116, 'i', 86400},
        {"float at 74 from layout 230", 220, 74, 'f', 1.0},
        {"units factor from layout 210", 200, 2300 + 4 * 38 + 30, 'f', 1.0},
        {"polling name from layout 220", 210, 5584, 'b', 'N'},
        {"channel 8 option mode from layout 120", 100, 348 + 8 * 90 + 62, 'i', 0},
        {"channel 8 scale from layout 120", 100, 348 + 8 * 90 + 12, 'f', 1.0},
        {"channel 8 unit code from layout 120", 100, 1788 + 8 * 32 + 30, 'h', 2},
        {"channel 12 option mode from layout 300", 250, 348 + 12 * 90 + 62, 'i', 0},
        {"channel 12 calibrated from layout 300", 250, 348 + 12 * 90, 'b', 1},
        {"first 296-byte block from layout 230", 220, 5604 + 252, 'i', 0},
        {"channel text of layout 300", 250, 10340 + 12 * 41, 'b', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::uint8_t> old(static_cast<std::size_t>(SetupRecordSizeForVersion(c.version)), 0);
        old[61] = 1;
        R out;
        UpgradeLoggerSetup(old, c.version, out, TestDefaults());
        // Byte cases compare against a double, so a character such as 'N' is compared by its code.
        switch (c.kind) {
            case 'b': EXPECT_EQ(out.bytes[c.offset], c.value); break;
            case 'h': EXPECT_EQ(le::I16(out.bytes, c.offset), c.value); break;
            case 'i': EXPECT_EQ(le::I32(out.bytes, c.offset), c.value); break;
            case 'f': EXPECT_FLOAT_EQ(le::F32(out.bytes, c.offset), static_cast<float>(c.value)); break;
        }
    }
}

// Each case zero-fills a record of its version, sets connection type 1, lets prepare change bytes,
// upgrades, and hands the result to check.
TEST(UpgradeLoggerSetupTest, SpecialRules) {
    struct Case {
        const char* legend;
        int version;
        void (*prepare)(std::span<std::uint8_t>);
        void (*check)(const R&);
    };
    const Case cases[] = {
        {"220: the int32 at 70 becomes a float", 220,
         [](std::span<std::uint8_t> b) { le::PutI32(b, 70, 25); },
         [](const R& r) { EXPECT_FLOAT_EQ(le::F32(r.bytes, 70), 25.0f); }},
        {"210: negative int32 at 70", 210, [](std::span<std::uint8_t> b) { le::PutI32(b, 70, -7); },
         [](const R& r) { EXPECT_FLOAT_EQ(le::F32(r.bytes, 70), -7.0f); }},
        {"230: float at 70 is carried as it is", 230,
         [](std::span<std::uint8_t> b) { le::PutF32(b, 70, 2.5f); },
         [](const R& r) { EXPECT_FLOAT_EQ(le::F32(r.bytes, 70), 2.5f); }},
        {"230: dialled on type 0 moves to type 2", 230,
         [](std::span<std::uint8_t> b) {
             // Type 0 with dial mode 1 must end up as type 2 with the dial mode cleared, because
             // layouts before 240 do not carry the dial mode.
             b[61] = 0;
             b[109] = 1;
         },
         [](const R& r) {
             EXPECT_EQ(r.bytes[61], 2);
             EXPECT_EQ(r.bytes[109], 0);
         }},
        {"230: dial mode 2 on type 0 keeps type 0", 230,
         [](std::span<std::uint8_t> b) {
             b[61] = 0;
             b[109] = 2;
         },
         [](const R& r) {
             EXPECT_EQ(r.bytes[61], 0);
             EXPECT_EQ(r.bytes[109], 0);
         }},
        {"240: dial mode is carried", 240,
         [](std::span<std::uint8_t> b) {
             b[61] = 1;
             b[109] = 3;
         },
         [](const R& r) { EXPECT_EQ(r.bytes[109], 3); }},
        {"220: kinds 3 and 4 lose byte +16", 220,
         [](std::span<std::uint8_t> b) {
             // Channels 0 to 2 of layout 220 get kinds 2, 3 and 4, each with 0x77 at +16; only
             // kind 2 keeps that byte.
             for (int c = 0; c < 3; ++c) {
                 b[240 + c * 90 + 10] = static_cast<std::uint8_t>(2 + c);
                 b[240 + c * 90 + 16] = 0x77;
             }
         },
         [](const R& r) {
             EXPECT_EQ(r.bytes[348 + 16], 0x77) << "kind 2 keeps it";
             EXPECT_EQ(r.bytes[348 + 90 + 16], 0) << "kind 3";
             EXPECT_EQ(r.bytes[348 + 180 + 16], 0) << "kind 4";
         }},
        {"100: unit codes follow the channel kinds", 100,
         [](std::span<std::uint8_t> b) {
             // Layout 100 has 7 channels at 214. Kinds 3 and 4 (channels 2 and 6) expect unit code
             // 1; kind 7 and every other channel, including the defaulted 7 to 15, expect 2.
             b[214 + 2 * 90 + 10] = 3;
             b[214 + 5 * 90 + 10] = 7;
             b[214 + 6 * 90 + 10] = 4;
         },
         [](const R& r) {
             const int expected[16] = {2, 2, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2};
             for (int c = 0; c < 16; ++c)
                 EXPECT_EQ(le::I16(r.bytes, 1788 + c * 32 + 30), expected[c]) << "channel " << c;
             EXPECT_EQ(le::Text(r.bytes, 1788 + 2 * 32, 30), "Pressure");
             EXPECT_EQ(le::Text(r.bytes, 1788, 30), "Pressure")
                 << "channel 0 of an old layout has the others' name";
         }},
        {"250: the upgraded record is fixed up", 250,
         [](std::span<std::uint8_t> b) {
             // Sets an unterminated text, option mode 5 in channel 0 (layout 250 has it at 276),
             // type 49, baud code 5 and connection type 0. All three settings are then changed by
             // the correction pass.
             b[6536 + 3 * 41 + 40] = 'x';
             le::PutI32(b, 276 + 62, 5);
             b[0] = 49;
             b[60] = 5;
             b[61] = 0;
         },
         [](const R& r) {
             EXPECT_EQ(r.bytes[10340 + 3 * 41 + 40], 0) << "channel text terminated";
             EXPECT_EQ(le::I32(r.bytes, 348 + 62), 1) << "channel 0 options checked";
             // Code 2 matches SelectAllowedBaudCode's "direct" case for type 49, where code 5 is
             // replaced by 2.
             EXPECT_EQ(r.bytes[60], 2) << "baud code allowed for a direct cable";
         }},
        {"100: telephone text copied up to its terminator", 100,
         [](std::span<std::uint8_t> b) {
             // Copies 16 bytes: the text, its terminator and seven bytes of garbage that must not
             // reach the new field.
             std::memcpy(b.data() + 74, "0123 456\0garbage", 16);
             b[105] = 4;
         },
         [](const R& r) {
             EXPECT_EQ(le::Text(r.bytes, 78, 31), "0123 456");
             EXPECT_EQ(r.bytes[78 + 9], 0) << "nothing behind the terminator";
         }},
        {"100: unterminated telephone text stays in its field", 100,
         [](std::span<std::uint8_t> b) { std::memset(b.data() + 74, '9', 60); },
         [](const R& r) {
             // Sixty unterminated '9's yield 30 characters with a terminator at 78 + 30 = 108,
             // inside the 31-byte field.
             EXPECT_EQ(le::Text(r.bytes, 78, 31), std::string(30, '9'));
             EXPECT_EQ(r.bytes[108], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::uint8_t> old(static_cast<std::size_t>(SetupRecordSizeForVersion(c.version)), 0);
        old[61] = 1;
        c.prepare(old);
        R out;
        UpgradeLoggerSetup(old, c.version, out, TestDefaults());
        c.check(out);
    }
}

// Version 310 must leave the output untouched, even filled with 0x11. Unknown versions must give
// exactly the defaults, whatever the input.
TEST(UpgradeLoggerSetupTest, CurrentAndUnknownVersions) {
    R defaults;
    LoadSetupRecordDefaults(defaults, TestDefaults());
    std::vector<std::uint8_t> old(12476, 0x5A);

    R out;
    out.bytes.fill(0x11);
    UpgradeLoggerSetup(old, 310, out, TestDefaults());
    EXPECT_TRUE(std::all_of(out.bytes.begin(), out.bytes.end(), [](std::uint8_t b) { return b == 0x11; }))
        << "version 310 is left alone";

    for (int version : {305, 0, -100, 99999}) {
        UpgradeLoggerSetup(old, version, out, TestDefaults());
        EXPECT_EQ(out.bytes, defaults.bytes) << version;
    }
    // Version 305, though unknown to the upgrade, reports the 12476-byte size used here for layout
    // 310 data.
    EXPECT_EQ(SetupRecordSizeForVersion(305), 12476);

    // An old record shorter than its layout reads as zero-filled.
    std::vector<std::uint8_t> shortRecord(100, 0);
    // 100 bytes against a 6946-byte layout 250: byte 20 is carried, and the start time at 112 is
    // read as zero.
    shortRecord[61] = 1;
    shortRecord[20] = 0xC9;
    UpgradeLoggerSetup(shortRecord, 250, out, TestDefaults());
    EXPECT_EQ(out.bytes[20], 0xC9);
    EXPECT_EQ(le::I32(out.bytes, 112), 0) << "the start time of the short record is zero";
}

class LoggerStore : public ::testing::Test {
protected:
    // Writes the record under "AB12007" and reads it as "ab12007", so these tests pass only if
    // lookup bridges that case difference.
    int Read(float version, const std::vector<std::uint8_t>& data, R& out, const LoggerSetupDefaults& d) {
        records_test::WriteLoggerStore(dir_.Path(), version, "AB12007", data);
        CRecordStore store(dir_.Path().c_str(), "loggerdb", false, false);
        return ReadLoggerSetup(store, "ab12007", out, d);
    }
    // gtest builds a fresh fixture for each test, so every test starts with its own scratch
    // folder.
    vt_test::ScratchFolder dir_{vt_test::ScratchFolder::kEnter};
};

// A layout-310 record must come back unchanged except for the correction pass. A zero float at
// 12460 is replaced by the pipe size from the defaults, baud code 5 becomes 2, and the marker at
// 2000 survives.
TEST_F(LoggerStore, CurrentVersionGetsOnlyTheFixUp) {
    R stored;
    SetSetupRecordDefaults(stored, TestDefaults());
    stored.bytes[0] = 49;
    stored.bytes[61] = 0;
    stored.bytes[109] = 0;
    stored.bytes[60] = 5;
    le::PutF32(stored.bytes, 12460, 0.0f);
    stored.bytes[2000] = 0xAB;
    for (double pipe : {100.0, 4.0}) {
        LoggerSetupDefaults d = TestDefaults();
        d.defaultPipeSize = pipe;
        R out;
        // Stored versions are floats (3.10), while UpgradeLoggerSetup takes integers (310).
        ASSERT_EQ(Read(3.10f, std::vector<std::uint8_t>(stored.bytes.begin(), stored.bytes.end()), out, d),
                  0);
        EXPECT_FLOAT_EQ(le::F32(out.bytes, 12460), static_cast<float>(pipe));
        EXPECT_EQ(out.bytes[60], 2) << "the type's default baud code for a direct cable";
        EXPECT_EQ(out.bytes[2000], 0xAB);
    }
}

TEST_F(LoggerStore, OlderVersionIsReadInItsSizeAndUpgraded) {
    // 3180 is the layout 220 size, so the int32 25 at 70 must come back as the float 25.0.
    std::vector<std::uint8_t> old(3180, 0);
    old[61] = 1;
    le::PutI32(old, 70, 25);
    R out;
    ASSERT_EQ(Read(2.20f, old, out, TestDefaults()), 0);
    EXPECT_FLOAT_EQ(le::F32(out.bytes, 70), 25.0f);

    // A record of the old version that is larger than that version's size is refused.
    old.resize(3181);
    // A 3181-byte version 2.20 record is refused with -1, and out keeps its 0x33 fill.
    out.bytes.fill(0x33);
    EXPECT_EQ(Read(2.20f, old, out, TestDefaults()), -1);
    EXPECT_EQ(out.bytes[0], 0x33);
}

TEST_F(LoggerStore, UnknownVersionGivesTheDefaults) {
    R defaults;
    LoadSetupRecordDefaults(defaults, TestDefaults());
    R out;
    // Stored version 3.05 is unknown, so the read succeeds and yields the defaults rather than the
    // stored 0x44 bytes.
    ASSERT_EQ(Read(3.05f, std::vector<std::uint8_t>(12476, 0x44), out, TestDefaults()), 0);
    EXPECT_EQ(out.bytes, defaults.bytes);
}

TEST_F(LoggerStore, MissingKeyOrDamagedRecordIsRefused) {
    R out;
    // The store holds only "ZZ99001", so reading "AB12007" fails, and out shows that no correction
    // pass ran.
    records_test::WriteLoggerStore(dir_.Path(), 3.10f, "ZZ99001", std::vector<std::uint8_t>(12476, 1));
    CRecordStore store(dir_.Path().c_str(), "loggerdb", false, false);
    out.bytes.fill(0x33);
    EXPECT_EQ(ReadLoggerSetup(store, "AB12007", out, TestDefaults()), -1);
    EXPECT_TRUE(std::all_of(out.bytes.begin(), out.bytes.end(), [](std::uint8_t b) { return b == 0x33; }))
        << "a failed read is not fixed up";

    std::vector<std::uint8_t> data(12476, 1);
    records_test::WriteLoggerStore(dir_.Path(), 3.10f, "AB12007", data);
    std::vector<std::uint8_t> file = vt_test::ReadBytes(dir_.File("loggerdb.000"));
    file[100] ^= 0x10;  // one data byte changed: the checksum fails
    vt_test::WriteFile(dir_.File("loggerdb.000"), file);
    EXPECT_EQ(ReadLoggerSetup(store, "AB12007", out, TestDefaults()), -1);
}

}  // namespace
