// The simulated logger from its own side: each settings block an upload sends lands in the
// logger's tables where a download reads it back, in the form the read returns; malformed
// blocks change nothing; the contents it starts with are those of a logger in service.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "loggersim/logger_image.h"
#include "loggersim/memory_responder.h"
#include "platform/le_bytes.h"

namespace {

using sim::Bytes;

// Gives the characters of `s` as bytes, with no terminating zero.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
// Joins the parts in the order given. The nested brace lists in the callers (a block id, a single
// byte) become one-element parts here.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Little-endian, low byte first, from the int's two's-complement bits. Example: -100 gives 0x9C
// then 0xFF, and 300 gives 0x2C then 0x01.
Bytes Le16(int v) {
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}
// A text in a field of `size` bytes, zero-filled.
Bytes Field(const std::string& text, std::size_t size) {
    // A text longer than `size` is cut to it. A shorter one is padded with zeros, so a field of
    // text "KEPT" and size 16 ends in twelve zeros.
    Bytes b = Text(text);
    b.resize(size, 0);
    return b;
}
// A telephone slot as the logger dials it.
Bytes Slot(const std::string& number) {
    // Always 16 bytes. "05550" becomes "ATD05550\r" followed by seven spaces. A number longer than
    // twelve characters would lose its carriage return to the resize.
    std::string s = "ATD" + number + "\r";
    s.resize(16, ' ');
    return Text(s);
}

// ---- settings blocks as an upload sends them ----

// Block 4: eight slots of a half behind their numbers (from 1); the wide form puts a zero
// behind each slot.
Bytes TelephoneBlock(int half, bool wide, const std::string& prefix) {
    // Starts with block id 4 and ends with 255. Each slot is preceded by its number 8*half+k+1, so
    // half 0 sends slots 1-8 and half 1 sends slots 9-16. A narrow slot takes 17 bytes and a wide
    // one 18, so the narrow block is 1 + 8*17 + 1 = 138 bytes.
    Bytes b{4};
    for (int k = 0; k < 8; ++k) {
        b.push_back(static_cast<std::uint8_t>(8 * half + k + 1));
        const Bytes slot = Slot(prefix + std::to_string(k));
        b.insert(b.end(), slot.begin(), slot.end());
        if (wide) b.push_back(0);
    }
    b.push_back(255);
    return b;
}

// One channel's three levels for block 5. The values are sent as little-endian words, so they must
// fit 16 bits.
struct Levels {
    int channel;  // from 1
    int upper, lower, night;
};
// Block 5 holds seven bytes per channel: the channel number from 1, then upper, lower and night as
// words. The block ends with 255.
Bytes LevelBlock(std::initializer_list<Levels> levels) {
    Bytes b{5};
    for (const Levels& l : levels)
        b = Concat({b, {static_cast<std::uint8_t>(l.channel)}, Le16(l.upper), Le16(l.lower), Le16(l.night)});
    b.push_back(255);
    return b;
}

// Block 2: per channel the lower and upper exceedance setting and the words 1 and 1.
Bytes ExceedanceBlock(int channel, int lower, int upper) {
    // The channel and both settings are cut to one byte each. The two words 1 and 1 go out as
    // 1,0,1,0, which the download case expects right behind them.
    return {2,
            static_cast<std::uint8_t>(channel),
            static_cast<std::uint8_t>(lower),
            static_cast<std::uint8_t>(upper),
            1,
            0,
            1,
            0,
            255};
}

// One alarm entry as the model holds it, and as block 6 carries it.
struct Entry {
    // When false, the block and the table leave bit 0x80 clear in their first byte.
    bool enabled;
    // Both are counted from 0 here. The block adds 1 to each and the table does not.
    int channel, second;  // from 0
    bool optionOff;
    // The telephone is shifted into the high nibble and the type sits in the low nibble, so both
    // must stay below 16. Persistence and out-of count each take a whole byte.
    int telephone, type, persistence, outOf;
};
// Always sends 16 entries of five bytes, 82 bytes in all with the id and the end byte. Entries
// past the end of `entries` are filled with a disabled entry of type 6, persistence 1 and out-of
// count 1. Byte 0 of an entry is its number from 1, plus 0x80 when enabled.
Bytes AlarmEntryBlock(const std::vector<Entry>& entries, bool pairs) {
    Bytes b{6};
    for (std::size_t i = 0; i < 16; ++i) {
        const Entry e = i < entries.size() ? entries[i] : Entry{false, 0, 0, false, 0, 6, 1, 1};
        std::uint8_t channel = static_cast<std::uint8_t>(e.channel + 1);
        // With channel pairs, bits 0-2 carry the channel and bits 3-5 the second channel, both
        // from 1, and bit 6 carries option off. kEntries[1] (channel 3, second 2, option off)
        // gives 4 | 3<<3 | 0x40 = 0x5C.
        if (pairs)
            channel = static_cast<std::uint8_t>((channel & 7) | ((e.second + 1) & 7) << 3 |
                                                (e.optionOff ? 0x40 : 0));
        b.insert(b.end(), {static_cast<std::uint8_t>((i + 1) | (e.enabled ? 0x80 : 0)), channel,
                           static_cast<std::uint8_t>(e.telephone << 4 | e.type),
                           static_cast<std::uint8_t>(e.persistence), static_cast<std::uint8_t>(e.outOf)});
    }
    b.push_back(255);
    return b;
}
// The first three entries include an enabled, a disabled and a pair entry with option off.
// Telephone 15 with type 2 packs to 0xF2, the highest telephone nibble.
const std::vector<Entry> kEntries = {
    {true, 1, 0, false, 2, 1, 3, 5},  // the upload counts this channel from 1: it is sent as 2
    {true, 3, 2, true, 0, 6, 1, 32},  // a differential alarm between channels 4 and 3, option off
    {false, 2, 0, false, 15, 2, 32, 1},
    {true, 0, 1, false, 1, 5, 2, 2},
};
// The same entries on the channels of a logger that has `channels` of them.
std::vector<Entry> EntriesFor(int channels) {
    // Wraps both channels into the logger's range by modulo. On a two-channel logger, channel 3
    // becomes 1 and second channel 2 becomes 0.
    std::vector<Entry> out = kEntries;
    for (Entry& e : out) {
        e.channel %= channels;
        e.second %= channels;
    }
    return out;
}

// The id is followed by the zero-filled text. The cases use id 7 with 16 bytes for the short
// comment and id 8 with 128 bytes for the long one.
Bytes CommentBlock(std::uint8_t id, const std::string& text, std::size_t size) {
    return Concat({{id}, Field(text, size)});
}

// Gives `count` words starting at `first` and rising by `step`. DayValues(24, 100, 1) runs
// 100..123, and DayValues(96, -50, 3) runs -50..235.
Bytes DayValues(int count, int first, int step) {
    Bytes b;
    for (int k = 0; k < count; ++k) b = Concat({b, Le16(first + step * k)});
    return b;
}
// Block 1 carries the channel and day type, then six zero bytes, then the values. The matching
// case expects day type 3 at 2*192, one table of 96 words per day type counted from 1.
Bytes QuarterHourBlock(int channel, int dayType, const Bytes& values) {
    return Concat(
        {{1, static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(dayType), 0, 0, 0, 0, 0, 0},
         values});
}
// A profile packet: channel from 1, the mask of its day types, 24 lower and 24 upper values.
Bytes ProfilePacket(int channel, std::uint8_t mask, const Bytes& lower, const Bytes& upper) {
    // Bit 0 of the mask is day type 1, so 0x05 names day types 1 and 3. Its case expects them at 0
    // and at 2*96, one pair of 24-word rows per day type.
    return Concat({{113, static_cast<std::uint8_t>(channel), mask}, lower, upper});
}

// ---- what the download reads ----

enum class Read { kAscii, kBinary, kInfoPart };
// A byte offset into the reply, and the bytes that should sit there once the upload is taken.
struct Expect {
    std::size_t at;
    Bytes bytes;
};
// One upload and the read that should show it. The expected patches are laid over the reply taken
// before the upload.
struct UploadCase {
    const char* legend;
    int type;
    Bytes upload;
    Read read;
    char letter;
    // With -1 the binary read gets an empty parameter list.
    int param;  // ASCII: the channel number; binary: the parameter byte (-1: none)
    std::vector<Expect> expect;
};

// The info-part read ignores `letter` and `param`. The same case data can therefore name 'H'
// without it being sent.
Bytes Reply(const sim::LoggerImage& img, const UploadCase& c) {
    switch (c.read) {
        case Read::kAscii: return img.AsciiRead(c.letter, c.param);
        case Read::kBinary: {
            Bytes params;
            if (c.param >= 0) params.push_back(static_cast<std::uint8_t>(c.param));
            return img.BinaryRead(c.letter, params);
        }
        case Read::kInfoPart: return img.InfoPart();
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

// Block 6 as the logger's alarm table holds it: enabled bit and channel from 0 in byte 0 (with
// channel pairs: bits 0-2 channel, 3-5 second channel, 6 option off), type and telephone,
// persistence, out-of count.
Bytes AlarmTable(const std::vector<Entry>& entries, bool pairs) {
    // Four bytes per entry and 16 entries: the entry-number byte of the block is not kept. Channel
    // and second channel are counted from 0 here. kEntries[1] with pairs gives 0x80|3 | 2<<3 |
    // 0x40 = 0xD3.
    Bytes t;
    for (std::size_t i = 0; i < 16; ++i) {
        const Entry e = i < entries.size() ? entries[i] : Entry{false, 0, 0, false, 0, 6, 1, 1};
        std::uint8_t b0 = static_cast<std::uint8_t>((e.enabled ? 0x80 : 0) | e.channel);
        if (pairs) b0 = static_cast<std::uint8_t>(b0 | e.second << 3 | (e.optionOff ? 0x40 : 0));
        t.insert(t.end(), {b0, static_cast<std::uint8_t>(e.telephone << 4 | e.type),
                           static_cast<std::uint8_t>(e.persistence), static_cast<std::uint8_t>(e.outOf)});
    }
    return t;
}

std::vector<UploadCase> UploadCases() {
    // Distinct ramps keep every patched byte different from the defaults, which the check that the
    // reply changed relies on.
    const Bytes lower = DayValues(24, 100, 1), upper = DayValues(24, 300, 2);
    const Bytes quarterDay = DayValues(96, -50, 3);
    // The offsets follow each read's layout. Narrow slots 9-16 sit at 8*16 = 128 of the 'T' reply
    // with their slot numbers stripped. The level record of channel n starts at 12*(n-1), the
    // exceedance settings sit 6 bytes into it, and the binary 'H' reply places its comments at
    // 12+120 and 12+298.
    return {
        {"telephones of an ASCII logger, narrow entries, slots 9-16",
         52,
         TelephoneBlock(1, false, "0555"),
         Read::kAscii,
         'T',
         0,
         {{128, Concat({Slot("05550"), Slot("05551"), Slot("05552"), Slot("05553"), Slot("05554"),
                        Slot("05555"), Slot("05556"), Slot("05557")})}}},
        {"telephones of a binary logger, wide entries, slots 1-8",
         56,
         TelephoneBlock(0, true, "0777"),
         Read::kBinary,
         'T',
         -1,
         {{0, Concat({Slot("07770"), Slot("07771"), Slot("07772"), Slot("07773"), Slot("07774"),
                      Slot("07775"), Slot("07776"), Slot("07777")})}}},
        {"levels of channel 2: upper, lower, minimum night at the start of its record",
         52,
         LevelBlock({{2, 300, -100, 150}}),
         Read::kAscii,
         'R',
         0,
         {{12, Concat({Le16(300), Le16(-100), Le16(150)})}}},
        {"levels of two channels of a binary logger",
         56,
         LevelBlock({{1, 11, 22, 33}, {4, 44, 55, 66}}),
         Read::kBinary,
         'R',
         -1,
         {{0, Concat({Le16(11), Le16(22), Le16(33)})}, {36, Concat({Le16(44), Le16(55), Le16(66)})}}},
        {"exceedance settings of channel 1 behind its levels, then the two words",
         52,
         ExceedanceBlock(1, 25, 40),
         Read::kAscii,
         'R',
         0,
         {{6, {25, 40, 1, 0, 1, 0}}}},
        {"alarm entries of an ASCII logger: channel from 0, enabled bit with it",
         52,
         AlarmEntryBlock(kEntries, false),
         Read::kAscii,
         'O',
         0,
         {{0, AlarmTable(kEntries, false)}}},
        {"alarm entries of a logger with channel pairs",
         56,
         AlarmEntryBlock(kEntries, true),
         Read::kBinary,
         'O',
         -1,
         {{0, AlarmTable(kEntries, true)}}},
        {"short comment of an ASCII logger in its comment block",
         52,
         CommentBlock(7, "PUMP HOUSE 7", 16),
         Read::kAscii,
         'C',
         0,
         {{0, Field("PUMP HOUSE 7", 16)}}},
        {"long comment of an ASCII logger behind the short one",
         52,
         CommentBlock(8, "Valve chamber, north side", 128),
         Read::kAscii,
         'C',
         0,
         {{16, Field("Valve chamber, north side", 128)}}},
        {"short comment of a twenty-set logger in its information block",
         3,
         CommentBlock(7, "RESERVOIR B", 16),
         Read::kInfoPart,
         'H',
         0,
         {{96, Field("RESERVOIR B", 16)}}},
        {"short comment of a binary logger in its information block",
         56,
         CommentBlock(7, "NORTHGATE", 16),
         Read::kBinary,
         'H',
         0,
         {{12 + 120, Field("NORTHGATE", 16)}}},
        {"long comment of a binary logger in its information block",
         56,
         CommentBlock(8, "Inlet main", 128),
         Read::kBinary,
         'H',
         0,
         {{12 + 298, Field("Inlet main", 128)}}},
        {"quarter-hour profile of channel 2, day type 3",
         52,
         QuarterHourBlock(2, 3, quarterDay),
         Read::kAscii,
         'p',
         2,
         {{2 * 192, quarterDay}}},
        {"hourly profile packet of channel 2 for day types 1 and 3",
         56,
         ProfilePacket(2, 0x05, lower, upper),
         Read::kBinary,
         'P',
         0x02,
         {{0, Concat({lower, upper})}, {2 * 96, Concat({lower, upper})}}},
        {"rate of change of channel 3 (counted from 0) in its level record",
         56,
         Concat({{0x90, 2}, Le16(-7)}),
         Read::kBinary,
         'R',
         -1,
         {{2 * 12 + 6, Le16(-7)}}},
        {"differential level of entry 5 (counted from 0)",
         56,
         Concat({{0x77, 4}, Le16(321)}),
         Read::kBinary,
         'd',
         -1,
         {{8, Le16(321)}}},
    };
}

// Each block lands where the download reads it, and nothing else of the reply changes.
TEST(LoggerSimUpload, EachBlockLandsWhereTheDownloadReadsIt) {
    // Each case starts from a fresh default logger, so no case sees another's upload.
    for (const UploadCase& c : UploadCases()) {
        SCOPED_TRACE(c.legend);
        sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
        const Bytes before = Reply(img, c);
        // ApplyBlocks returns the number of blocks it took. Each case sends exactly one.
        ASSERT_EQ(img.ApplyBlocks(c.upload), 1);
        const Bytes after = Reply(img, c);
        ASSERT_EQ(after.size(), before.size());
        // The expected reply is the old reply with only the expected ranges overwritten. Any byte
        // changed outside them makes the comparison fail.
        Bytes want = before;
        for (const Expect& e : c.expect) {
            // Keeps the copy below inside `want` when an offset is wrong.
            ASSERT_LE(e.at + e.bytes.size(), want.size());
            std::copy(e.bytes.begin(), e.bytes.end(), want.begin() + static_cast<long>(e.at));
        }
        EXPECT_EQ(after, want);
        // Without this check, a case whose bytes already matched the defaults would pass while
        // proving nothing.
        EXPECT_NE(after, before) << "the case must change what the logger held";
    }
}

// The alarm table read back through the program's own reader gives the entries uploaded:
// enabled, channel, second channel, option, telephone, type, persistence and out-of count.
TEST(LoggerSimUpload, AlarmEntriesComeBackThroughTheProgramsReader) {
    for (const int type : {52, 56}) {
        SCOPED_TRACE(type);
        sim::LoggerImage img = sim::LoggerImage::Defaults(type);
        // Of the two types tried, only 56 keeps channel pairs. The block is built in the form that
        // type expects.
        const bool pairs = img.PairsChannels();
        EXPECT_EQ(pairs, type == 56);
        const std::vector<Entry> entries = EntriesFor(img.Channels());
        ASSERT_EQ(img.ApplyBlocks(AlarmEntryBlock(entries, pairs)), 1);

        // The information block is copied into the model between two ApplyLoggerType calls. The
        // second call is made with the copied block in place, as the channel-field mode is taken
        // from that image next.
        CAlarmConfig m;
        m.ApplyLoggerType(type, 0);
        const Bytes info = img.InfoPart();
        std::copy(info.begin(), info.end(), m.Image().block.begin());
        m.ApplyLoggerType(type, 1);
        // Mode 1 reads the narrow channel field with pairs, and mode 0 reads the whole byte.
        // GetAlarmChannel needs the same mode.
        const int mode = UsesNarrowChannelField(type, &m.Image());
        ASSERT_EQ(mode, pairs ? 1 : 0);
        const Bytes table = img.AsciiRead('O', 0);
        // A span of static extent needs the reply to hold exactly kAlarmTableSize bytes.
        m.SetAlarmTableRaw(
            std::span<const std::uint8_t, CAlarmConfig::kAlarmTableSize>(table.data(), table.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            const Entry& e = entries[i];
            const int idx = static_cast<int>(i);
            EXPECT_EQ(m.IsAlarmEnabled(idx), e.enabled ? 1 : 0);
            EXPECT_EQ(m.GetAlarmChannel(idx, mode), e.channel);
            if (pairs) {
                EXPECT_EQ(m.GetAlarmSecondChannel(idx), e.second);
                // The program reports the option as 1 when on, so an entry sent with option off
                // reads back 0.
                EXPECT_EQ(m.GetChannelOption(idx), e.optionOff ? 0 : 1);
            }
            EXPECT_EQ(m.GetAlarmTelephone(idx), e.telephone);
            EXPECT_EQ(m.GetAlarmType(idx), e.type);
            EXPECT_EQ(m.GetAlarmPersistence(idx), e.persistence);
            EXPECT_EQ(m.GetAlarmOutOf(idx), e.outOf);
        }
    }
}

// A binary upload's settings frame: every block and record in one payload, ended by its pad.
TEST(LoggerSimUpload, ABinarySettingsFrameIsTakenBlockByBlock) {
    // One frame mixes ASCII-style blocks with the 0x90 and 0x77 records, to show they are taken
    // one after another in a single payload.
    sim::LoggerImage img = sim::LoggerImage::Defaults(56);
    Bytes frame = Concat({CommentBlock(7, "SHORT", 16), CommentBlock(8, "LONG", 128),
                          TelephoneBlock(0, true, "01"), TelephoneBlock(1, true, "02"),
                          LevelBlock({{1, 9, 1, 5}, {2, 9, 1, 5}, {3, 9, 1, 5}, {4, 9, 1, 5}})});
    // One rate-of-change record for each of channels 0-3, each with the value 3.
    for (std::uint8_t c = 0; c < 4; ++c) frame = Concat({frame, {0x90, c}, Le16(3)});
    frame = Concat({frame, AlarmEntryBlock(kEntries, true)});
    // One differential record for each of entries 0-15, holding its own number as the value.
    for (std::uint8_t i = 0; i < 16; ++i) frame = Concat({frame, {0x77, i}, Le16(i)});
    // The trailing '_' ends the frame and is not counted as a block.
    frame.push_back('_');
    // 2 comments, 2 telephone halves, 1 level block, 4 rate records, 1 alarm block and 16
    // differentials make 26.
    EXPECT_EQ(img.ApplyBlocks(frame), 2 + 2 + 1 + 4 + 1 + 16);
    // Slot 16 starts at 16*15 = 240 of the 'T' reply. Its 'A' from "ATD" shows the wide second
    // half landed.
    EXPECT_EQ(img.AsciiRead('T', 0).at(16 * 15), 'A') << "slot 16 from the second half";
    // Entry 15 is the last record sent. Its word sits at 15*2 = 30 and holds 15.
    EXPECT_EQ(vt::le::I16(img.AsciiRead('d', 0), 30), 15);
}

// A block that must be refused on the given type, leaving the image unchanged.
struct BadBlock {
    const char* legend;
    int type;
    Bytes bytes;
};

// A malformed block is refused and nothing of it is kept; the blocks before it are.
// The hourly profile read names its channels by a mask: the reply holds those channels' tables
// and no others, in channel order.
TEST(LoggerSimContents, HourlyProfileReadAnswersTheChannelsOfItsMask) {
    const sim::LoggerImage img = sim::LoggerImage::Defaults(56);
    // The table of one channel, channel 1 by mask 0x01, fixes the size every single-channel reply
    // is compared in.
    const std::size_t table = img.BinaryRead('P', std::vector<std::uint8_t>{0x01}).size();
    ASSERT_EQ(table, CAlarmConfig::kHourlyBlockSize);
    const struct {
        std::uint8_t mask;
        std::vector<std::uint8_t> channels;
    } cases[] = {{0x01, {1}}, {0x04, {3}}, {0x0A, {2, 4}}, {0x30, {}}};
    for (const auto& c : cases) {
        Bytes want;
        for (std::uint8_t ch : c.channels) {
            const Bytes one =
                img.BinaryRead('P', std::vector<std::uint8_t>{static_cast<std::uint8_t>(1u << (ch - 1))});
            want.insert(want.end(), one.begin(), one.end());
        }
        EXPECT_EQ(img.BinaryRead('P', std::vector<std::uint8_t>{c.mask}), want) << "mask " << int(c.mask);
    }
    // The tables of channels 1 and 2 must differ, or the order checked above would go unnoticed.
    EXPECT_NE(img.BinaryRead('P', std::vector<std::uint8_t>{0x01}),
              img.BinaryRead('P', std::vector<std::uint8_t>{0x02}));
}

TEST(LoggerSimUpload, MalformedBlocksChangeNothing) {
    const BadBlock cases[] = {
        {"levels without their end byte", 52, {5, 1, 1, 0, 2, 0, 3, 0}},
        {"levels of channel 0", 52, {5, 0, 1, 0, 2, 0, 3, 0, 255}},
        {"levels of channel 17", 56, {5, 17, 1, 0, 2, 0, 3, 0, 255}},
        {"alarm entries cut short", 52,
         [] {
             // Dropping two bytes removes the 255 end byte and the last entry's out-of count.
             Bytes b = AlarmEntryBlock(kEntries, false);
             b.resize(b.size() - 2);
             return b;
         }()},
        {"alarm entry numbered 0", 52,
         [] {
             Bytes b = AlarmEntryBlock(kEntries, false);
             // Byte 1 is the first entry's number byte: 0x80 marks it enabled with number 0.
             b[1] = 0x80;
             return b;
         }()},
        {"telephone slot 17", 52,
         [] {
             Bytes b = TelephoneBlock(1, false, "1");
             // Index 1 + 7*17 = 120 is the number byte of the eighth narrow slot. It normally
             // holds 16, and this overwrites it with 17.
             b[1 + 17 * 7] = 17;
             return b;
         }()},
        {"wide telephone entries sent to a narrow logger", 52, TelephoneBlock(0, true, "1")},
        {"quarter-hour day type 8", 52, QuarterHourBlock(1, 8, DayValues(96, 0, 0))},
        {"profile packet of channel 0", 56, ProfilePacket(0, 1, DayValues(24, 0, 0), DayValues(24, 0, 0))},
        {"rate of change of channel 16", 56, {0x90, 16, 1, 0}},
        {"differential of entry 16", 56, {0x77, 16, 1, 0}},
        {"short comment cut short", 56, {7, 'A', 'B'}},
        {"a block number no upload sends", 52, {3, 1, 2, 3}},
    };
    for (const BadBlock& c : cases) {
        SCOPED_TRACE(c.legend);
        const sim::LoggerImage fresh = sim::LoggerImage::Defaults(c.type);
        sim::LoggerImage img = fresh;
        // A refused upload returns -1. The whole image, not one reply, must then equal the fresh
        // copy.
        EXPECT_EQ(img.ApplyBlocks(c.bytes), -1);
        EXPECT_TRUE(img == fresh);
    }
    sim::LoggerImage img = sim::LoggerImage::Defaults(52);
    // Block 7 is taken before the refused block 3. The call still returns -1, but the comment
    // stays.
    EXPECT_EQ(img.ApplyBlocks(Concat({CommentBlock(7, "KEPT", 16), {3, 0}})), -1);
    // The string stops at the first zero, which the zero-filled field supplies after "KEPT".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.AsciiRead('C', 0).data())), "KEPT");
}

// Memory loggers: the records and areas an upload writes sit in the areas the download reads
// whole (the alarm records in the setup area from 768, the profile areas in the alarm area,
// the flag bytes at 1574 of the setup area).
TEST(LoggerSimUpload, MemoryWritesLandInTheAreasTheDownloadReads) {
    // `written` is the address the upload writes to. `area` and `offset` give where the download's
    // whole-area read should show the same bytes.
    struct Case {
        const char* legend;
        std::uint32_t written;
        std::uint32_t area;
        std::size_t offset;
    };
    const Case cases[] = {
        {"alarm record of entry 3", 0x43FB00 + 2 * 32, 0x43F800, 768 + 2 * 32},
        {"second half of the profile area of entry 6", 0x60002000 + 5 * 560 + 160, 0x60002000, 5 * 560 + 160},
        {"setup flag bytes", 0x43FE26, 0x43F800, 1574},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        sim::LoggerImage img = sim::LoggerImage::Defaults(14);
        const Bytes data{63, 1, 0x0A, 0x1B};
        // The write starts with its first byte 0x23, then the address as four little-endian bytes,
        // then the data length as a word. The data follows, and last comes the sim::NegSum byte
        // over everything before it.
        Bytes write{0x23};
        write =
            Concat({write,
                    {static_cast<std::uint8_t>(c.written), static_cast<std::uint8_t>(c.written >> 8),
                     static_cast<std::uint8_t>(c.written >> 16), static_cast<std::uint8_t>(c.written >> 24)},
                    Le16(static_cast<int>(data.size())),
                    data});
        write.push_back(sim::NegSum(write));
        // The responder's reply to an accepted write is the single byte 0x00.
        EXPECT_EQ(sim::MemoryResponder::Answer(img, write), Bytes{0x00});
        Bytes area;
        // Reads from the area base through the end of the written bytes, so the written data is
        // the tail of `area`.
        ASSERT_TRUE(img.ReadMemory(c.area, c.offset + data.size(), area));
        EXPECT_EQ(Bytes(area.end() - static_cast<long>(data.size()), area.end()), data);
    }
}

// ---- the contents a logger starts with ----

struct SiteCase {
    // Where in a type's reply the site id (or serial number) sits, and the bytes expected there.
    int type;
    Read read;
    std::size_t at;
    Bytes bytes;
};

// The site id where each kind of logger keeps it: "_", zone, location, padded with "_"; types
// 3 and 50 without the filler; a serial number of the last two digits of each id.
TEST(LoggerSimContents, SiteIdWhereTheTypeKeepsIt) {
    // With zone "0001" and location "002", the last two digits of each give "01" and "02". The
    // serial number is then 102, sent as a little-endian word.
    const SiteCase cases[] = {
        {56, Read::kBinary, 12 + 38, Text("_0001002")},
        {60, Read::kBinary, 12 + 38, Text("_0001002")},
        {10, Read::kBinary, 12 + 44, Text("_0001002")},
        {3, Read::kInfoPart, 14, Text("0001002_")},
        {52, Read::kInfoPart, 0, Le16(102)},
        {1, Read::kInfoPart, 0, Le16(102)},
        {49, Read::kInfoPart, 18, Le16(102)},
    };
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.type);
        sim::LoggerImage img = sim::LoggerImage::Defaults(c.type);
        img.SetSite("0001", "002");
        // Binary loggers are read with 'H' and no parameters. The others are read through the info
        // part.
        const Bytes reply = c.read == Read::kBinary ? img.BinaryRead('H', {}) : img.InfoPart();
        ASSERT_LE(c.at + c.bytes.size(), reply.size());
        EXPECT_EQ(Bytes(reply.begin() + static_cast<long>(c.at),
                        reply.begin() + static_cast<long>(c.at + c.bytes.size())),
                  c.bytes);
    }
    // Types 14 and 15 keep it as a stored site id in their setup area: the filler at the end.
    sim::LoggerImage img = sim::LoggerImage::Defaults(15);
    img.SetSite("0001", "002");
    Bytes id;
    // Eight bytes from offset 2 of the setup area at 0x43F800.
    ASSERT_TRUE(img.ReadMemory(0x43F800 + 2, 8, id));
    EXPECT_EQ(id, Text("0001002_"));
}

// Only the bytes before the first zero must be printable ASCII, 0x20-0x7E. A field that is all
// zeros counts as printable.
bool Printable(const Bytes& field) {
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::all_of(field.begin(), end, [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// What the program shows of a logger's contents makes sense: the program's own readers keep
// every enabled alarm entry enabled, levels are ordered, texts are text, times are times.
TEST(LoggerSimContents, StartAsALoggerInService) {
    for (const int type : {1, 3, 52, 56, 60, 72}) {
        SCOPED_TRACE(type);
        const sim::LoggerImage img = sim::LoggerImage::Defaults(type);
        // The channel count bounds the channel, level and statistics checks below.
        const int channels = img.Channels();
        CAlarmConfig m;
        // The same two-step ApplyLoggerType as in the alarm-entry test. The clock and channel
        // states are read from the block copied in between.
        m.ApplyLoggerType(type, 0);
        const Bytes info = img.InfoPart();
        std::copy(info.begin(), info.end(), m.Image().block.begin());
        m.ApplyLoggerType(type, 1);

        std::int64_t clock = 0;
        ASSERT_TRUE(CSetupLayout::ReadClockSeconds(m.Image().Block(), type, &clock));
        EXPECT_GT(clock, 946684800) << "after 2000";
        EXPECT_LT(clock, 2524608000) << "before 2050";
        // Every channel the logger reports is expected to be enabled.
        for (int c = 0; c < channels; ++c) EXPECT_EQ(m.IsChannelEnabled(c), 1) << "channel " << c;

        const Bytes table = img.AsciiRead('O', 0);
        m.SetAlarmTableRaw(
            std::span<const std::uint8_t, CAlarmConfig::kAlarmTableSize>(table.data(), table.size()));
        int enabled = 0;
        for (int i = 0; i < 16; ++i) {
            // Only entries the raw table marks enabled (bit 0x80 of their first byte) are checked.
            // The program must then agree they are enabled.
            if (!(table[4 * static_cast<std::size_t>(i)] & 0x80)) continue;
            ++enabled;
            EXPECT_EQ(m.IsAlarmEnabled(i), 1) << "entry " << i << " kept by the program's checks";
            EXPECT_LT(m.GetAlarmChannel(i, UsesNarrowChannelField(type, &m.Image())), channels);
            // The number the program shows for the entry's telephone slot never has exactly one
            // character.
            EXPECT_NE(std::string(m.GetTelephoneNumber(m.GetAlarmTelephone(i))).size(), 1u);
        }
        // At least one enabled entry is required. The count also bounds the entry nibble of the
        // exceedance records below.
        EXPECT_GT(enabled, 0);

        // The level block is read in binary or ASCII form as the program decides from the copied
        // information block.
        m.SetLevelBlockRaw(img.AsciiRead('R', 0), channels,
                           LoggerUsesBinaryProtocol(type, m.Image().Block()) ? 1 : 0);
        for (int c = 0; c < channels; ++c) {
            // Levels must be strictly ordered: upper above minimum night, which is above lower.
            const AlarmLevels l = *m.GetAlarmLevelsDisplay(c);
            EXPECT_GT(l.upper, l.minimumNight) << "channel " << c;
            EXPECT_GT(l.minimumNight, l.lower) << "channel " << c;
        }
        // The first 16 bytes are the short comment and the rest is the long one, as the comment
        // area's put splits them.
        const Bytes comments = img.Comments();
        EXPECT_TRUE(Printable(Bytes(comments.begin(), comments.begin() + 16)));
        EXPECT_TRUE(Printable(Bytes(comments.begin() + 16, comments.end())));
        // A short comment whose first byte is zero would be empty.
        EXPECT_GT(comments[0], 0) << "a short comment";

        const Bytes phones = img.AsciiRead('T', 0);
        m.SetTelephoneBlockRaw(phones);
        for (int s = 0; s < 16; ++s) {
            const std::string number = m.GetTelephoneNumber(s);
            EXPECT_TRUE(std::all_of(number.begin(), number.end(), [](char ch) { return std::isdigit(ch); }))
                << number;
            // Each 16-byte slot of the 'T' reply must equal the slot the program keeps for it,
            // byte for byte.
            EXPECT_EQ(Bytes(phones.begin() + 16 * s, phones.begin() + 16 * s + 16),
                      Bytes(m.GetTelephoneSlot(s)->bytes.begin(), m.GetTelephoneSlot(s)->bytes.end()))
                << "slot " << s << " as the program keeps it";
        }

        const Bytes exceedances = img.AsciiRead('A', 0);
        // 32 records of four bytes each. The low nibble of byte 0 must name one of the enabled
        // entries, and bytes 1-3 must stay below 60, below 24, and within 1..31.
        for (std::size_t k = 0; k < 32; ++k) {
            const std::uint8_t* r = exceedances.data() + 4 * k;
            EXPECT_LT(r[0] & 0x0F, enabled);
            EXPECT_LT(r[1], 60);
            EXPECT_LT(r[2], 24);
            EXPECT_GE(r[3], 1);
            EXPECT_LE(r[3], 31);
        }
        for (int c = 1; c <= channels; ++c) {
            // Both reads take the channel counted from 1.
            const Bytes mm = img.AsciiRead('M', c), occ = img.AsciiRead('P', c);
            for (std::size_t d = 0; d < 32; ++d) {
                // Each of the 32 eight-byte records holds average, low and high words, then two
                // bytes that stay below 96.
                const std::int16_t average = vt::le::I16(mm, 8 * d), low = vt::le::I16(mm, 8 * d + 2),
                                   high = vt::le::I16(mm, 8 * d + 4);
                EXPECT_LT(low, average);
                EXPECT_LT(average, high);
                EXPECT_LT(mm[8 * d + 6], 96);
                EXPECT_LT(mm[8 * d + 7], 96);
                // The occurrence pairs start at offset 16, two bytes per record. The first may not
                // exceed the second, which stays below 96.
                EXPECT_LE(occ[16 + 2 * d], occ[17 + 2 * d]);
                EXPECT_LT(occ[17 + 2 * d], 96);
            }
        }
    }
}

// Memory loggers: the program's conversion of their setup and alarm areas finds enabled
// alarms on their own channels with ordered levels, and a profile on its profile alarm's channel.
TEST(LoggerSimContents, MemoryLoggersStartInService) {
    for (const int type : {14, 15}) {
        SCOPED_TRACE(type);
        const sim::LoggerImage img = sim::LoggerImage::Defaults(type);
        CAlarmConfig m;
        m.ApplyLoggerType(type, 0);
        Bytes area;
        // Both areas are read whole, in the sizes the model's image gives them, and copied in
        // before the program converts them.
        ASSERT_TRUE(img.ReadMemory(0x43F800, m.Image().SetupArea().size(), area));
        std::copy(area.begin(), area.end(), m.Image().SetupArea().begin());
        ASSERT_TRUE(img.ReadMemory(0x60002000, m.Image().AlarmArea().size(), area));
        std::copy(area.begin(), area.end(), m.Image().AlarmArea().begin());
        // The conversion returns 1 on success. The alarm, level and profile queries below read its
        // result.
        ASSERT_EQ(m.LoadFromLoggerSetup(), 1);
        int enabled = 0, profiles = 0;
        for (int i = 0; i < m.GetAlarmCount(); ++i) {
            if (!m.IsAlarmEnabled(i)) continue;
            ++enabled;
            // Memory loggers read the channel in narrow mode, and every enabled alarm must sit on
            // one of channels 0-3.
            const int c = m.GetAlarmChannel(i, CAlarmConfig::kNarrowMode);
            EXPECT_LT(c, 4);
            // A type 3 alarm is checked through its eight-point profile, where each lower point
            // must lie below its upper point, instead of through levels.
            if (m.GetAlarmType(i) == 3) {
                ++profiles;
                const float* lower = m.GetEightPointProfilesRaw(c)->Band(0, 0);
                const float* upper = m.GetEightPointProfilesRaw(c)->Band(0, 1);
                for (int k = 0; k < 8; ++k) EXPECT_LT(lower[k], upper[k]) << "point " << k;
                continue;
            }
            EXPECT_GT(m.GetAlarmLevels(c)->upper, m.GetAlarmLevels(c)->lower);
        }
        // More than one alarm must be enabled, and exactly one of them must be of type 3.
        EXPECT_GT(enabled, 1);
        EXPECT_EQ(profiles, 1);
        Bytes comment;
        // The comment is taken from offset 592 of the setup area, 16 bytes.
        ASSERT_TRUE(img.ReadMemory(0x43F800 + 592, 16, comment));
        EXPECT_TRUE(Printable(comment));
    }
}

}  // namespace
