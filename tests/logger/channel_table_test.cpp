/*
 * Tests for CChannelTable, a table of 16 channels whose record, name entry and block pointers stay
 * null until the table is bound. The table is filled in several ways: BuildFromTypes takes channel
 * kinds, enable flags and calibration; BuildFromInfoBlock reads a raw setup block;
 * MergeFromDatabase and LoadFromDatabase take data from a logger setup record, either passed in or
 * read from a store in a scratch folder. CopyFrom carries a whole table across. Default channel
 * names come through the global g_wordTable, so tests that check names first create a ChannelWords
 * that installs it for the test's lifetime.
 */
#include "logger/channel_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "logger/channel_units.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"
#include "suite/records_test_support.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace {

namespace le = vt::le;
using CR = ChannelRecord;
using R = LoggerSetupRecord;

// Neutral calibration (factor 1, offset 0) and an enable flag for every one of the 16 channels,
// shared by tests that don't care about these values.
constexpr float kOnes[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr float kZeros[16] = {};
constexpr std::uint8_t kAllEnabled[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr int kPlainType = 58;  // a type with 16 channel slots of their own

// Words 60 and 61 are the default channel names.
class ChannelWords {
public:
    // The second argument of each SetWord is the word's length. The global is set last, so table
    // code only sees a fully filled table.
    ChannelWords() {
        vt_test::SizeEmptyTable(table_, 100);
        table_.SetWord("Flow", 4, 60);
        table_.SetWord("Pressure", 8, 61);
        g_wordTable = &table_;
    }
    // Resets the global so a later test never reaches the destroyed table_ through it.
    ~ChannelWords() { g_wordTable = nullptr; }

private:
    // The table g_wordTable points at while this object lives.
    CWordTable table_;
};

// Before binding, every accessor returns null. BindChannels then binds all 16 channels with zeroed
// records, blocks and names, even though only three kinds are given. Kinds past the given count
// read 0, and indexes outside 0..15 return null.
TEST(ChannelTableTest, CreatedEmptyAndUnbound) {
    CChannelTable t;
    for (int i = 0; i < CChannelTable::kChannels; ++i) {
        EXPECT_EQ(t.Record(i), nullptr);
        EXPECT_EQ(t.Name(i), nullptr);
        EXPECT_EQ(t.Block(i), nullptr);
    }
    const std::uint8_t kinds[3] = {1, 2, 3};
    t.BindChannels(kinds, 3);
    EXPECT_EQ(t.m_channelType[0], 1);
    EXPECT_EQ(t.m_channelType[2], 3);
    EXPECT_EQ(t.m_channelType[3], 0);
    for (int i = 0; i < CChannelTable::kChannels; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(t.Record(i), nullptr);
        EXPECT_EQ(t.Record(i)->bytes, ChannelRecord{}.bytes);
        EXPECT_EQ(t.Name(i)->Name(), "");
        EXPECT_EQ(t.Name(i)->UnitCode(), ChannelNameEntry::kNoUnit);
        EXPECT_EQ(t.Block(i)->bytes, ChannelBlock{}.bytes);
    }
    EXPECT_EQ(t.Record(16), nullptr);
    EXPECT_EQ(t.Name(-1), nullptr);
    // Kinds without a count, or a count without kinds, leave the kinds.
    t.BindChannels(nullptr, 5);
    t.BindChannels(kinds, 0);
    // The kind 2 from the first bind survives both rejected calls.
    EXPECT_EQ(t.m_channelType[1], 2);
}

// Each channel kind gives its sensor kind, unit code and default name; the calibration comes
// with the build.
TEST(ChannelTableTest, BuildFromTypesByChannelKind) {
    // Required because BuildFromTypes takes each default name from words 60 and 61.
    ChannelWords words;
    struct Case {
        std::uint8_t kind;
        SensorKind sensor;
        std::int16_t unit;
        const char* name;
    };
    // Kinds 0 and 3 give the same result. Only kind 1 maps to Linear with unit 2 and the name
    // "Pressure".
    const Case cases[] = {
        {0, SensorKind::LinearFine, 1, "Flow"},
        {1, SensorKind::Linear, 2, "Pressure"},
        {2, SensorKind::OffsetFullScale, 1, "Flow"},
        {3, SensorKind::LinearFine, 1, "Flow"},
    };
    std::uint8_t kinds[16] = {};
    float factors[16] = {};
    float offsets[16] = {};
    for (int i = 0; i < 4; ++i) {
        kinds[i] = cases[i].kind;
        // Each channel gets distinct calibration, so a mix-up between channels would show: channel
        // 2 gets factor 3.5 and offset -4.
        factors[i] = 1.5f + static_cast<float>(i);
        offsets[i] = -2.0f * static_cast<float>(i);
    }
    CChannelTable t;
    t.BindChannels(nullptr, 0);
    // Block 1 and record 6 are dirtied first, so the checks below show that BuildFromTypes zeroes
    // blocks and unbinds records past the count.
    t.Block(1)->bytes.fill(7);
    t.Record(6)->bytes.fill(9);
    t.BuildFromTypes(kPlainType, 4, kinds, kAllEnabled, factors, offsets);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ChannelRecord* r = t.Record(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->bytes[CR::sensorKind], static_cast<std::uint8_t>(cases[i].sensor));
        EXPECT_EQ(r->bytes[CR::calibrated], 1);
        EXPECT_EQ(le::F32(r->bytes, CR::multiplier), factors[i]);
        EXPECT_EQ(le::F32(r->bytes, CR::calOffset), offsets[i]);
        EXPECT_EQ(t.Name(i)->UnitCode(), cases[i].unit);
        EXPECT_EQ(t.Name(i)->Name(), cases[i].name);
        // Block 1 is back to all zeros, despite the fill with 7.
        EXPECT_EQ(t.Block(i)->bytes, ChannelBlock{}.bytes);
    }
    // The channels from the count on are not bound, whatever their enable byte.
    for (int i = 4; i < 16; ++i) EXPECT_EQ(t.Record(i), nullptr) << i;
    EXPECT_NE(t.Name(6), nullptr) << "names and blocks stay bound";
}

// An hourly-family logger (four slots, channels 4 on fold onto 0..3): only channel 5 enabled
// binds channel 1, its slot, and leaves channel 5 itself unbound.
TEST(ChannelTableTest, EnabledChannelsBindTheirFoldedSlot) {
    constexpr int kHourlyType = 12;
    // A precondition: the whole test depends on type 12 folding channel 5 onto slot 1.
    ASSERT_EQ(CSetupLayout::FoldChannel(kHourlyType, 5), 1);
    std::uint8_t enable[16] = {};
    enable[5] = 1;
    const std::uint8_t kinds[16] = {};
    CChannelTable t;
    // A count of 16 with only enable[5] set, so exactly one record should be bound, at the folded
    // slot.
    t.BuildFromTypes(kHourlyType, 16, kinds, enable, kOnes, kZeros);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(t.Record(i) != nullptr, i == 1) << i;
}

// A setup block for the type adjustments: the scale in tenths at 36.
std::vector<std::uint8_t> SetupBlock(std::uint16_t tenths) {
    // Zero-filled and sized as a setup block plus its extension, which is what BuildFromInfoBlock
    // reads.
    std::vector<std::uint8_t> block(CSetupLayout::kSetupBlockSize + CSetupLayout::kExtensionSize, 0);
    // Little-endian at offset 36. The 50 used below is 50 tenths, giving the scale 5.0 expected
    // for types 8 and 53.
    le::PutU16(block, 36, tenths);
    return block;
}

TEST(ChannelTableTest, InfoBlockTypeAdjustments) {
    struct Case {
        const char* legend;
        int type;
        char mark56;       // type 49: 'R' for two channels
        std::uint8_t b88;  // type 49: 34 makes channel 0 kind 1
        int channels;      // bound channels 0 .. channels-1
        SensorKind sensor0;
        float scale0;
        int calibrated0;
    };
    // Only type 49 reads bytes 56 and 88. With 'R' it binds two channels, and 34 at 88 makes
    // channel 0 Linear with scale 5 while channel 1 stays LinearFine with 0.1. Type 9 ignores the
    // tenths and uses full scale 1600.
    const Case cases[] = {
        {"type 49, 'R', channel 0 of kind 1", 49, 'R', 34, 2, SensorKind::Linear, 5.0f, 1},
        {"type 49, one channel of kind 0", 49, 'S', 0, 1, SensorKind::LinearFine, 0.1f, 1},
        {"type 8: scale in tenths", 8, 0, 0, 1, SensorKind::Linear, 5.0f, 1},
        {"type 53: scale in tenths", 53, 0, 0, 1, SensorKind::Linear, 5.0f, 1},
        {"type 9: full scale 1600", 9, 0, 0, 1, SensorKind::OffsetFullScale, 1600.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<std::uint8_t> block = SetupBlock(50);
        block[56] = static_cast<std::uint8_t>(c.mark56);
        block[88] = c.b88;
        CChannelTable t;
        t.BuildFromInfoBlock(c.type, 16, block, 0, nullptr);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(t.Record(i) != nullptr, i < c.channels) << i;
        ASSERT_NE(t.Record(0), nullptr);
        const ChannelRecord& r = *t.Record(0);
        EXPECT_EQ(r.bytes[CR::sensorKind], static_cast<std::uint8_t>(c.sensor0));
        EXPECT_EQ(le::F32(r.bytes, CR::scale), c.scale0);
        EXPECT_EQ(r.bytes[CR::calibrated], c.calibrated0);
        if (c.type == 49 && c.channels == 2) {
            EXPECT_EQ(t.Record(1)->bytes[CR::sensorKind], static_cast<std::uint8_t>(SensorKind::LinearFine));
            EXPECT_EQ(le::F32(t.Record(1)->bytes, CR::scale), 0.1f);
        }
    }
}

// A logger record whose channel i has sensor kind sensors[i], marked by channel in its
// channel block, name entry and block of further settings, with calibration 7 and 8.
LoggerSetupRecord DatabaseRecord(const std::array<std::uint8_t, 16>& sensors) {
    LoggerSetupRecord rec;
    for (int i = 0; i < 16; ++i) {
        // A view into rec's own bytes, so the writes below land in the record.
        std::span<std::uint8_t, CR::kSize> ch = rec.Channel(i);
        ch[CR::sensorKind] = sensors[static_cast<std::size_t>(i)];
        ch[CR::calibrated] = 1;
        le::PutF32(ch, CR::multiplier, 7.0f);
        le::PutF32(ch, CR::calOffset, 8.0f);
        // Scales 0.5, 1.5, 2.5 and so on, one per channel, so a merged scale shows which channel
        // it came from. The stored calibration of 7 and 8 is meant to be ignored by merges.
        le::PutF32(ch, CR::scale, 0.5f + static_cast<float>(i));
        // Where the mode field sits depends on the sensor kind, so it is looked up through
        // OptionsOf.
        le::PutI32(ch, CR::OptionsOf(sensors[static_cast<std::size_t>(i)]).mode, 1);
        // Each name entry holds 30 bytes of text followed by a 16-bit unit code at +30. Channel i
        // gets unit 100+i.
        const std::size_t name = R::kChannelNames + R::kChannelNameSize * static_cast<std::size_t>(i);
        le::PutText(rec.bytes, name, 30, "db channel " + std::to_string(i));
        le::PutI16(rec.bytes, name + 30, static_cast<std::int16_t>(100 + i));
        // Every block byte is 1+i+b truncated to 8 bits, so each copied byte identifies both its
        // channel and its position.
        const std::size_t block = R::kChannelBlocks296 + R::kBlock296Size * static_cast<std::size_t>(i);
        for (std::size_t b = 0; b < R::kBlock296Size; ++b)
            rec.bytes[block + b] = static_cast<std::uint8_t>(1 + i + b);
    }
    return rec;
}

TEST(ChannelTableTest, CopyChannelBlockTakesTextAndTail) {
    const LoggerSetupRecord rec = DatabaseRecord({});
    ChannelBlock block;
    CopyChannelBlockFromSetupRecord(block, 3, rec);
    const std::size_t from = R::kChannelBlocks296 + 3 * R::kBlock296Size;
    for (std::size_t b = 0; b < ChannelBlock::kSize; ++b) {
        // Only the first 80 bytes and the tail from 276 on are copied. The bytes between them must
        // end up zero.
        const bool copied = b < 80 || b >= 276;
        EXPECT_EQ(block.bytes[b], copied ? rec.bytes[from + b] : 0) << b;
    }
    // Channels outside 0..15 leave the block all zero: the 0xAA fill is cleared, not kept.
    for (int outside : {-1, 16}) {
        block.bytes.fill(0xAA);
        CopyChannelBlockFromSetupRecord(block, outside, rec);
        EXPECT_EQ(block.bytes, ChannelBlock{}.bytes) << outside;
    }
}

// Which stored sensor kinds each channel kind takes, and that the channel keeps its calibration.
TEST(ChannelTableTest, MergeTakesSuitableSensorsKeepingCalibration) {
    struct Case {
        std::uint8_t kind;
        std::uint8_t sensor;
        bool taken;
    };
    // Read column-wise: kind 1 takes sensors 0 and 1; kind 2 takes 3 but not 2 or 4; kind 0 takes
    // 2 and 6 but not 0 or 1; kind 3 takes 5 and 2 but not 7. Kinds 4 and 9 take nothing here.
    const Case cases[16] = {
        {1, 0, true},  {1, 1, true},  {1, 3, false}, {2, 3, true},  {2, 2, false}, {0, 2, true},
        {0, 6, true},  {0, 1, false}, {3, 5, true},  {3, 7, false}, {4, 2, false}, {9, 0, false},
        {0, 0, false}, {2, 4, false}, {1, 2, false}, {3, 2, true},
    };
    std::array<std::uint8_t, 16> kinds{};
    std::array<std::uint8_t, 16> sensors{};
    for (std::size_t i = 0; i < 16; ++i) {
        kinds[i] = cases[i].kind;
        sensors[i] = cases[i].sensor;
    }
    const LoggerSetupRecord rec = DatabaseRecord(sensors);
    CChannelTable t;
    float factors[16];
    float offsets[16];
    for (int i = 0; i < 16; ++i) {
        factors[i] = 2.0f + static_cast<float>(i);
        offsets[i] = 3.0f;
    }
    t.BuildFromTypes(kPlainType, 16, kinds.data(), kAllEnabled, factors, offsets);
    // A snapshot taken before merging, so untaken channels can be checked as byte-for-byte
    // unchanged.
    CChannelTable before = t;
    // With a record passed in, no store is read.
    t.MergeFromDatabase("AB12", "007", &rec);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << int(cases[i].kind) << " sensor " << int(cases[i].sensor));
        const ChannelRecord& r = *t.Record(i);
        if (!cases[i].taken) {
            EXPECT_EQ(r.bytes, before.Record(i)->bytes);
            EXPECT_EQ(t.Name(i)->bytes, before.Name(i)->bytes);
            continue;
        }
        EXPECT_EQ(r.bytes[CR::sensorKind], cases[i].sensor);
        EXPECT_EQ(le::F32(r.bytes, CR::scale), 0.5f + static_cast<float>(i));
        // The factor 2+i built into the channel wins over the record's 7, and the offset 3 wins
        // over its 8.
        EXPECT_EQ(le::F32(r.bytes, CR::multiplier), factors[i]) << "the channel's own calibration";
        EXPECT_EQ(le::F32(r.bytes, CR::calOffset), 3.0f);
        EXPECT_EQ(t.Name(i)->Name(), "db channel " + std::to_string(i));
        EXPECT_EQ(t.Name(i)->UnitCode(), 100 + i);
        EXPECT_EQ(t.Block(i)->bytes[0], 1 + i);
        // Offset 100 lies in the 80..275 gap that block copies skip.
        EXPECT_EQ(t.Block(i)->bytes[100], 0) << "the middle of the block is not taken";
    }
}

// The logger database of a scratch data folder holding one record under "AB12" + "007".
class ChannelTableDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Channels 0, 1 and 2 hold sensors 3, 1 and 5, and the rest hold 0. The record is stored
        // under the zone and location joined as one key.
        std::array<std::uint8_t, 16> sensors{};
        sensors[0] = 3;
        sensors[1] = 1;
        sensors[2] = 5;
        rec_ = DatabaseRecord(sensors);
        records_test::WriteLoggerStore(Folder(), 3.10f, "AB12007",
                                       std::vector<std::uint8_t>(rec_.bytes.begin(), rec_.bytes.end()));
    }
    // The scratch folder path, which Merge and Load take as their data folder.
    std::string Folder() const { return dir_.Path().string(); }

    vt_test::ScratchFolder dir_;
    LoggerSetupRecord rec_;
};

TEST_F(ChannelTableDatabaseTest, MergeReadsTheStoreWhenGivenNoRecord) {
    const std::uint8_t kinds[16] = {2, 1, 0};
    const auto build = [&](CChannelTable& t) {
        t.BuildFromTypes(kPlainType, 3, kinds, kAllEnabled, kOnes, kZeros);
    };
    CChannelTable t;
    build(t);
    const CChannelTable built = t;
    // A null zone, a null location, an empty zone and an unknown location each leave all three
    // channels untouched.
    for (const auto& [zone, location] : {std::pair<const char*, const char*>{"AB12", nullptr},
                                         {nullptr, "007"},
                                         {"", "007"},
                                         {"AB12", "008"}}) {
        t.MergeFromDatabase(zone, location, nullptr, Folder());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(t.Record(i)->bytes, built.Record(i)->bytes) << "nothing read";
    }
    // Kinds 2, 1 and 0 take sensors 3, 1 and 5 respectively, so every channel is merged.
    t.MergeFromDatabase("AB12", "007", nullptr, Folder());
    EXPECT_EQ(t.Record(0)->bytes[CR::sensorKind], 3);
    EXPECT_EQ(t.Record(1)->bytes[CR::sensorKind], 1);
    EXPECT_EQ(t.Record(2)->bytes[CR::sensorKind], 5);
    // 1.0 is the channel's own kOnes factor, not the record's 7.
    EXPECT_EQ(le::F32(t.Record(2)->bytes, CR::multiplier), 1.0f);
    EXPECT_EQ(t.Name(2)->Name(), "db channel 2");
}

TEST_F(ChannelTableDatabaseTest, LoadTakesBoundChannelsAndTheirKinds) {
    ChannelWords words;
    std::uint8_t enable[16] = {1, 1, 0, 1};
    const std::uint8_t kinds[16] = {2, 2, 2, 2};
    CChannelTable t;
    t.BuildFromTypes(kPlainType, 4, kinds, enable, kOnes, kZeros);
    const CChannelTable built = t;
    // Location 999 has no record in the store.
    t.LoadFromDatabase("AB12", "999", Folder());
    EXPECT_EQ(t.m_channelType, built.m_channelType) << "no record, no change";
    t.LoadFromDatabase("AB12", "007", Folder());
    // Sensor kinds 3, 1, (5 unbound), 0: channel kinds 0, 1, 2 kept, 1.
    EXPECT_EQ(t.m_channelType[0], 0);
    EXPECT_EQ(t.m_channelType[1], 1);
    EXPECT_EQ(t.m_channelType[2], 2);
    // Channel 3 holds sensor 0 and so becomes kind 1, like channel 1.
    EXPECT_EQ(t.m_channelType[3], 1);
    // Channel 2 was disabled, so it stays unbound and its kind stays 2 even though the record
    // holds sensor 5 for it.
    EXPECT_EQ(t.Record(2), nullptr);
    EXPECT_EQ(t.Record(0)->bytes[CR::sensorKind], 3);
    EXPECT_EQ(le::F32(t.Record(0)->bytes, CR::multiplier), 1.0f) << "the channel's own calibration";
    EXPECT_EQ(t.Name(1)->Name(), "db channel 1");
    EXPECT_EQ(t.Name(2)->Name(), "Flow") << "an unbound channel is not loaded";
}

// A configuration copied into the editor and back keeps every channel, and every value encodes
// to the same raw value as before: the calibration (here 2.5 and -4) and the whole blocks
// travel with the copy.
TEST(ChannelTableTest, CopyIntoTheEditorAndBackChangesNothing) {
    ChannelWords words;
    std::array<std::uint8_t, 16> sensors{};
    // Sensors cycle 0 to 6, so merging takes some channels and skips others.
    for (std::size_t i = 0; i < 16; ++i) sensors[i] = static_cast<std::uint8_t>(i % 7);
    LoggerSetupRecord rec = DatabaseRecord(sensors);
    const std::uint8_t kinds[16] = {1, 0, 0, 2, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 1};
    // Channels 12 and 13 are disabled. The round trip must keep them unbound.
    std::uint8_t enable[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    float factors[16];
    float offsets[16];
    for (int i = 0; i < 16; ++i) {
        factors[i] = 2.5f;
        offsets[i] = -4.0f;
    }
    CChannelTable original;
    original.BuildFromTypes(kPlainType, 16, kinds, enable, factors, offsets);
    original.MergeFromDatabase("AB12", "007", &rec);
    for (int i = 0; i < 16; ++i)
        if (original.Block(i)) original.Block(i)->bytes[150] = static_cast<std::uint8_t>(i + 1);

    CChannelTable editor;
    editor.CopyFrom(original);
    CChannelTable back;
    back.CopyFrom(editor);

    EXPECT_EQ(back.m_channelType, original.m_channelType);
    // The values span the likely range, and some may not fit. Each fit flag is summed into encoded
    // so the test can check that comparisons happened.
    const float values[] = {-1000.0f, -3.3f, 0.0f, 0.7f, 12.25f, 400.0f, 1599.9f};
    int encoded = 0;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(back.Record(i) == nullptr, original.Record(i) == nullptr);
        EXPECT_EQ(back.Name(i)->bytes, original.Name(i)->bytes);
        EXPECT_EQ(back.Block(i)->bytes, original.Block(i)->bytes);
        if (!original.Record(i)) continue;
        EXPECT_EQ(back.Record(i)->bytes, original.Record(i)->bytes);
        for (float v : values) {
            std::int16_t a = 0;
            std::int16_t b = 0;
            // Both sides are encoded with the same arguments, so any difference in the result
            // comes only from the copied record.
            const int fitsA = EncodeValue(original.Record(i), v, true, UnitsSetting::Metric, &a);
            const int fitsB = EncodeValue(back.Record(i), v, true, UnitsSetting::Metric, &b);
            EXPECT_EQ(fitsB, fitsA) << v;
            EXPECT_EQ(b, a) << v;
            encoded += fitsA;
        }
    }
    EXPECT_GT(encoded, 50) << "most values fit, so the comparison means something";
    // The copy is a copy: changing it leaves the original.
    le::PutF32(editor.Record(0)->bytes, CR::multiplier, 1.0f);
    // The original still holds 2.5, so the editor's record is separate storage and not shared with
    // the original.
    EXPECT_EQ(le::F32(original.Record(0)->bytes, CR::multiplier), 2.5f);
}

}  // namespace
