// What remote programming sends, per selection and logger family: the exact SMS messages and
// the exact command buffer of a command file, from small configurations whose encoded values
// are easy to follow (a plain channel encodes a level as the value times the sample rate).
#include "remote/remote_program_compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "remote/command_file.h"

namespace {

constexpr int kRate = 10;

// Hex of bytes, without blanks.
std::string Hex(const CommandBytes& bytes) {
    return HexText(bytes);
}

// A whole command block of the given command bytes (hex, blanks allowed): the lead byte, the
// bytes, "_" and the check byte that makes the sum zero.
std::string Block(const std::string& body) {
    std::string hex = "04";
    for (char c : body)
        if (c != ' ') hex += c;
    unsigned sum = 0;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        sum += static_cast<unsigned>(std::stoi(hex.substr(i, 2), nullptr, 16));
    sum += 0x5F;
    char tail[8];
    std::snprintf(tail, sizeof tail, "5F%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return hex + tail;
}

std::vector<std::string> Hexes(const std::vector<CommandBytes>& messages) {
    std::vector<std::string> out;
    for (const CommandBytes& m : messages) out.push_back(Hex(m));
    return out;
}

// A logger of the type with plain channels: channel c's levels are upper 3 + c, lower 1,
// night 2 (raw 30 + 10c, 10, 20 at the rate of 10 s); telephone slots 1 and 2 hold numbers;
// entry 1 is an enabled type-3 alarm on channel 2 calling slot 2; the short comment "PUMP".
std::unique_ptr<CAlarmConfig> Model(int type) {
    auto m = std::make_unique<CAlarmConfig>();
    m->ApplyLoggerType(type, 0);
    for (int c = 0; c < CAlarmConfig::kChannels; ++c)
        *m->GetAlarmLevels(c) = {3.0f + static_cast<float>(c), 1.0f, 2.0f};
    EXPECT_TRUE(m->SetTelephoneNumber(0, "0123"));
    EXPECT_TRUE(m->SetTelephoneNumber(1, "45"));
    m->GetAlarmEntry(0)->bytes = {0x81, 0x23, 4, 5};
    std::memset(m->GetShortComment(), 0, CAlarmConfig::kShortCommentSize);
    std::strcpy(m->GetShortComment(), "PUMP");
    return m;
}

UploadOptions Only(bool levels, bool telephones, bool comments, bool profiles, bool entries, int choice = 0) {
    UploadOptions o;
    o.levels = levels;
    o.telephones = telephones;
    o.comments = comments;
    o.profiles = profiles;
    o.alarmEntries = entries;
    o.profileChoice = choice;
    return o;
}

// The blocks of the fixture, as the logger reads them.
const std::string kSlot1 = "41 54 44 30 31 32 33 0D 20 20 20 20 20 20 20 20";  // "ATD0123\r"
const std::string kSlot2 = "41 54 44 34 35 0D 20 20 20 20 20 20 20 20 20 20";  // "ATD45\r"
const std::string kBlank = "20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20";
const std::string kTelephonesShort = "04 01 " + kSlot1 + " 00 02 " + kSlot2 + " 00 03 " + kBlank + " 00 FF";
const std::string kEntries =
    "06 81 02 23 04 05  02 01 06 01 01  03 01 06 01 01  04 01 06 01 01"
    " 05 01 06 01 01  06 01 06 01 01  07 01 06 01 01 FF";
const std::string kComment = "07 50 55 4D 50 20 20 20 20 20 20 20 20 20 20 20 20";  // "PUMP", spaces
std::string LevelEntry(int c) {
    char e[32];
    std::snprintf(e, sizeof e, " %02X %02X 00 0A 00 14 00", c + 1, 30 + 10 * c);
    return e;
}
std::string Levels(int channels, bool endByte) {
    std::string s = "05";
    for (int c = 0; c < channels; ++c) s += LevelEntry(c);
    return endByte ? s + " FF" : s;
}

TEST(SmsMessages, SettingsMessagesPerSelectionAndChannelCount) {
    const struct {
        const char* legend;
        int type;  // 1: 2 channels, 163: 3, 12: 4, 61: 16
        UploadOptions options;
        std::vector<std::string> messages;
    } cases[] = {
        {"2 channels, everything: one message",
         1,
         Only(true, true, true, false, true),
         {Block(kTelephonesShort + Levels(2, true) + kEntries + kComment)}},
        {"3 channels still one message",
         163,
         Only(true, true, true, false, true),
         {Block(kTelephonesShort + Levels(3, true) + kEntries + kComment)}},
        {"4 channels: the levels close the first message",
         12,
         Only(true, true, true, false, true),
         {Block(kTelephonesShort + Levels(4, true)), Block(kEntries + kComment)}},
        {"4 channels, levels alone", 12, Only(true, false, false, false, false), {Block(Levels(4, true))}},
        {"4 channels without levels stay together",
         12,
         Only(false, true, true, false, true),
         {Block(kTelephonesShort + kEntries + kComment)}},
        {"comment alone", 1, Only(false, false, true, false, false), {Block(kComment)}},
        {"nothing chosen: nothing queued", 1, Only(false, false, false, false, false), {}},
        // 16 channels: block 5 has no end byte. Telephones and levels together would make 172
        // bytes, more than a request holds, so the levels begin a message of their own.
        {"16 channels",
         61,
         Only(true, true, false, false, false),
         {Block(kTelephonesShort), Block(Levels(16, false))}},
    };
    for (const auto& c : cases) {
        auto model = Model(c.type);
        const std::vector<CommandBytes> messages = ComposeSmsMessages(*model, c.options, kRate).value();
        EXPECT_EQ(Hexes(messages), c.messages) << c.legend;
        for (const CommandBytes& m : messages) EXPECT_LE(m.size(), kSmsPayloadMax) << c.legend;
    }
}

// Hourly profiles of `channel` that fall into two day-type groups: days 1 to 4 and 5 to 7.
void TwoGroups(CAlarmConfig& model, int channel) {
    HourlyProfiles* p = model.GetHourlyProfilesRaw(channel);
    for (int d = 0; d < 7; ++d)
        for (int k = 0; k < HourlyProfiles::kPerDayType; ++k)
            p->values[static_cast<std::size_t>(d * HourlyProfiles::kPerDayType + k)] = d < 4 ? 5.0f : 7.0f;
}

TEST(SmsMessages, OneMessagePerProfilePacketOfTheChosenChannels) {
    const struct {
        int choice;
        std::vector<int> channelsSent;  // channel numbers, one per packet
    } cases[] = {
        {0, {1, 1, 2, 2, 3, 3, 4, 4}},
        {1, {1, 1, 2, 2, 3, 3, 4, 4}},
        {3, {2, 2}},
        {6, {}},  // beyond the logger's channels
    };
    for (const auto& c : cases) {
        // A logger of the hourly family, the only one whose curves go as profile packets.
        auto model = Model(12);
        for (int ch = 0; ch < 4; ++ch) TwoGroups(*model, ch);
        const auto messages =
            ComposeSmsMessages(*model, Only(false, false, false, true, false, c.choice), kRate).value();
        std::vector<int> sent;
        for (const CommandBytes& m : messages) {
            ASSERT_EQ(m.size(), 1u + 99u + 2u) << c.choice;
            EXPECT_EQ(m[1], CAlarmConfig::kProfilePacketCode);
            sent.push_back(m[2]);
        }
        EXPECT_EQ(sent, c.channelsSent) << c.choice;
        if (messages.size() >= 2) {
            EXPECT_EQ(messages[0][3], 0x0F) << "days 1 to 4";
            EXPECT_EQ(messages[1][3], 0x70) << "days 5 to 7";
            EXPECT_EQ(messages[0][4], 5);
            EXPECT_EQ(messages[1][4], 7);
        }
    }
}

// A type with the channel-pair layout: narrow channel fields and alarm type 10.
std::unique_ptr<CAlarmConfig> PairModel() {
    auto m = Model(56);
    LoggerInfoImage& image = m->Image();
    image.block[LoggerInfoImage::kLayoutMarker] = 21;
    image.block[LoggerInfoImage::kSetupFlags] |= LoggerInfoImage::kSetupFlagChannelPairs;
    image.block[LoggerInfoImage::kSetupFlags] |= LoggerInfoImage::kSetupFlagAlarmType10;
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) *m->GetDifferentialLevel(i) = static_cast<float>(i);
    for (int c = 0; c < 4; ++c) *m->GetRateOfChange(c) = static_cast<float>(100 + c);
    return m;
}

std::string DifferentialRecords() {
    std::string s;
    for (int i = 0; i < 16; ++i) {
        char r[16];
        std::snprintf(r, sizeof r, "77 %02X %02X 00 ", i, i);
        s += r;
    }
    return s;
}

TEST(SmsMessages, DifferentialLevelsGoWithTheLevelsOfNarrowChannelLoggers) {
    auto model = PairModel();
    const auto messages = ComposeSmsMessages(*model, Only(true, false, false, false, false), kRate).value();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(Hex(messages[1]), Block(DifferentialRecords()));
    EXPECT_EQ(ComposeSmsMessages(*model, Only(false, false, true, false, false), kRate)->size(), 1u)
        << "no differential message without levels";
    EXPECT_EQ(ComposeSmsMessages(*Model(12), Only(true, false, false, false, false), kRate)->size(), 1u)
        << "none for wide channel fields";
}

TEST(CommandFile, BufferPerLoggerFamily) {
    std::string telephonesWide = "04 01 " + kSlot1 + " 00 02 " + kSlot2 + " 00";
    for (int n = 3; n <= 8; ++n) {
        char head[8];
        std::snprintf(head, sizeof head, " %02X ", n);
        telephonesWide += head + kBlank + " 00";
    }
    telephonesWide += " FF";
    std::string rates;
    for (int c = 0; c < 4; ++c) {
        char r[16];
        std::snprintf(r, sizeof r, " 90 %02X %02X 00", c, 100 + c);
        rates += r;
    }
    const auto plain = [] { return Model(1); };
    const struct {
        const char* legend;
        std::unique_ptr<CAlarmConfig> model;
        UploadOptions options;
        std::string buffer;
    } cases[] = {
        {"plain logger, everything", plain(), Only(true, true, true, false, true),
         Block(telephonesWide + Levels(2, true) + kEntries + kComment)},
        {"channel pairs: differential and rate records follow", PairModel(),
         Only(true, false, false, false, false), Block(Levels(4, true) + DifferentialRecords() + rates)},
        {"channel pairs without levels", PairModel(), Only(false, false, true, false, false),
         Block(kComment)},
        {"memory logger without levels or entries: the framing alone", Model(14),
         Only(false, true, true, true, false), "045F9D"},
    };
    for (const auto& c : cases) {
        const std::optional<CommandBytes> buffer = ComposeCommandBuffer(*c.model, c.options, kRate);
        ASSERT_TRUE(buffer.has_value()) << c.legend;
        EXPECT_EQ(Hex(*buffer), c.buffer) << c.legend;
    }
}

TEST(RemoteSettings, LevelsThatDoNotFitAtTheSampleRateSendNothing) {
    // Level 3 at a day's rate is 259200 logger steps, beyond 16 bits; a lower rate fits.
    auto model = Model(1);
    for (const UploadOptions& options :
         {Only(true, false, false, false, false), Only(true, true, true, false, true)}) {
        EXPECT_FALSE(ComposeSmsMessages(*model, options, 86400).has_value());
        EXPECT_FALSE(ComposeCommandBuffer(*model, options, 86400).has_value());
    }
    EXPECT_TRUE(ComposeSmsMessages(*model, Only(true, false, false, false, false), 3600).has_value());
    EXPECT_TRUE(ComposeSmsMessages(*model, Only(false, true, true, false, true), 86400).has_value())
        << "without levels the rate does not matter";
    // A profile value beyond 16 bits stops the profile messages of an hourly logger.
    auto hourly = Model(12);
    hourly->GetHourlyProfilesRaw(0)->values[5] = 40000.0f;
    EXPECT_FALSE(ComposeSmsMessages(*hourly, Only(false, false, false, true, false), kRate).has_value());
    EXPECT_FALSE(ComposeCommandBuffer(*hourly, Only(false, false, false, true, false), kRate).has_value());
}

TEST(RemoteSettings, TheValueThatDoesNotFitIsNamedWithItsChannelsLimits) {
    // A plain channel: a level fits while value x rate lies in 16 bits, any other value while
    // the value itself does.
    struct Case {
        const char* legend;
        std::unique_ptr<CAlarmConfig> model;
        UploadOptions options;
        bool commandFile;
        std::optional<RangeFailure> failure;  // step, channel, day type, value, lowest, highest
    };
    std::vector<Case> cases;
    cases.push_back(
        {"every value fits", PairModel(), Only(true, false, false, true, false), true, std::nullopt});
    auto level = Model(1);
    level->GetAlarmLevels(1)->upper = 4000.0f;
    cases.push_back({"a level beyond the sample rate's range", std::move(level),
                     Only(true, false, false, false, false), false,
                     RangeFailure{39, 1, 0, 4000.0, -3276.8, 3276.7}});
    auto profile = Model(12);
    profile->GetHourlyProfilesRaw(2)->values[30] = -40000.0f;
    cases.push_back({"a profile value", std::move(profile), Only(true, false, false, true, false), true,
                     RangeFailure{159, 2, 0, -40000.0, -32768.0, 32767.0}});
    auto differential = PairModel();
    *differential->GetDifferentialLevel(5) = 50000.0f;
    differential->SetAlarmChannel(5, 3, CAlarmConfig::kNarrowMode);
    cases.push_back({"a differential level, on its entry's channel", std::move(differential),
                     Only(true, false, false, false, false), false,
                     RangeFailure{39, 3, 0, 50000.0, -32768.0, 32767.0}});
    for (const bool commandFile : {true, false}) {
        auto rate = PairModel();
        *rate->GetRateOfChange(2) = 33000.0f;
        cases.push_back(
            {commandFile ? "a rate of change in a command file" : "rates of change go by no SMS",
             std::move(rate), Only(true, false, false, false, false), commandFile,
             commandFile ? std::optional(RangeFailure{39, 2, 0, 33000.0, -32768.0, 32767.0}) : std::nullopt});
    }
    // The memory family's SMS messages hold the same encoded levels as the others'; its command
    // file holds them as memory records, unencoded.
    for (const bool commandFile : {false, true}) {
        auto memory = Model(14);
        memory->GetAlarmLevels(1)->upper = 4000.0f;
        cases.push_back(
            {commandFile ? "a memory logger's command file takes any level"
                         : "a memory logger's level beyond the sample rate's range by SMS",
             std::move(memory), Only(true, false, false, false, false), commandFile,
             commandFile ? std::nullopt : std::optional(RangeFailure{39, 1, 0, 4000.0, -3276.8, 3276.7})});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::optional<RangeFailure> got =
            FindRemoteRangeFailure(*c.model, c.options, kRate, c.commandFile);
        // The composition refuses to send exactly when a value does not fit.
        const bool composed = c.commandFile ? ComposeCommandBuffer(*c.model, c.options, kRate).has_value()
                                            : ComposeSmsMessages(*c.model, c.options, kRate).has_value();
        EXPECT_EQ(composed, !c.failure.has_value());
        ASSERT_EQ(got.has_value(), c.failure.has_value());
        if (!got) continue;
        EXPECT_EQ(got->step, c.failure->step);
        EXPECT_EQ(got->channel, c.failure->channel);
        EXPECT_EQ(got->dayType, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(got->value), static_cast<float>(c.failure->value));
        EXPECT_FLOAT_EQ(static_cast<float>(got->lowest), static_cast<float>(c.failure->lowest));
        EXPECT_FLOAT_EQ(static_cast<float>(got->highest), static_cast<float>(c.failure->highest));
    }
}

TEST(CommandFile, SettingsThatDoNotFitTheBufferSendNothing) {
    // 4 channels with 7 different day types each: 28 profile packets of 99 bytes.
    auto model = Model(12);
    for (int c = 0; c < 4; ++c) {
        HourlyProfiles* p = model->GetHourlyProfilesRaw(c);
        for (int d = 0; d < 7; ++d)
            for (int k = 0; k < HourlyProfiles::kPerDayType; ++k)
                p->values[static_cast<std::size_t>(d * HourlyProfiles::kPerDayType + k)] =
                    static_cast<float>(d);
    }
    CommandBuffer small(1 + 27 * 99 + 2);
    EXPECT_FALSE(AppendProfilePackets(small, *model, Only(false, false, false, true, false)))
        << "the 28th packet does not fit";
    CommandBuffer room(1 + 28 * 99 + 2);
    EXPECT_TRUE(AppendProfilePackets(room, *model, Only(false, false, false, true, false)));
    // One channel's seven packets.
    const auto one = ComposeCommandBuffer(*model, Only(false, false, false, true, false, 2), kRate);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->size(), 1u + 7u * 99u + 2u);
}

}  // namespace

namespace {

// The memory writes of a buffer: {address, data} of each 0x93 record after the lead byte.
std::vector<std::pair<std::uint32_t, CommandBytes>> MemoryWrites(const CommandBytes& buffer) {
    std::vector<std::pair<std::uint32_t, CommandBytes>> writes;
    std::size_t at = 1;
    while (at + 6 <= buffer.size() - 2 && buffer[at] == 0x93) {
        const std::uint32_t address = buffer[at + 1] | buffer[at + 2] << 8 | buffer[at + 3] << 16 |
                                      static_cast<std::uint32_t>(buffer[at + 4]) << 24;
        const std::size_t count = buffer[at + 5];
        writes.emplace_back(address, CommandBytes(buffer.begin() + static_cast<long>(at + 6),
                                                  buffer.begin() + static_cast<long>(at + 6 + count)));
        at += 6 + count;
    }
    EXPECT_EQ(at, buffer.size() - 2) << "only memory writes between the lead byte and the terminator";
    return writes;
}

TEST(CommandFile, MemoryLoggersTakeTheirSettingsAsMemoryWrites) {
    for (const UploadOptions& options :
         {Only(true, false, false, false, false), Only(false, false, false, false, true)}) {
        auto model = Model(14);
        const std::optional<CommandBytes> buffer = ComposeCommandBuffer(*model, options, kRate);
        ASSERT_TRUE(buffer.has_value());
        const auto writes = MemoryWrites(*buffer);
        const int alarms = model->GetAlarmCount();
        ASSERT_EQ(writes.size(), static_cast<std::size_t>(alarms + 6 * 7 + 1));
        for (int i = 0; i < alarms; ++i) {
            EXPECT_EQ(writes[static_cast<std::size_t>(i)].first, 0x43FB00u + 32u * static_cast<unsigned>(i));
            EXPECT_EQ(writes[static_cast<std::size_t>(i)].second.size(), 32u);
        }
        // Entry 1 is an enabled alarm of type 3: condition code 256.
        EXPECT_EQ(writes[0].second[2], 0x00);
        EXPECT_EQ(writes[0].second[3], 0x01);
        for (int e = 0; e < 6; ++e)
            for (int d = 0; d < 7; ++d) {
                const auto& w = writes[static_cast<std::size_t>(alarms + 7 * e + d)];
                EXPECT_EQ(w.first, 0x60002000u + 80u * static_cast<unsigned>(7 * e + d)) << e << " " << d;
                EXPECT_EQ(w.second.size(), 80u);
            }
        EXPECT_EQ(writes.back().first, 0x43FE26u) << "the setup flag goes last";
        EXPECT_EQ(writes.back().second, (CommandBytes{63, 1}));
    }
}

// Each road carries the telephone slots it says it carries, and no other: every slot holds a
// number of its own, and a slot's dial string is in what goes out exactly when the slot lies
// within the road's count. What a road leaves behind is every other slot that holds a number.
TEST(RemoteSettings, EachRoadCarriesTheTelephoneSlotsItNames) {
    struct Case {
        const char* legend;
        int type;
        bool commandFile;
        int carried;
    };
    const Case cases[] = {
        {"SMS", 12, false, 3},
        {"SMS to a six-alarm logger", 14, false, 3},
        {"command file", 12, true, 8},
        {"command file of memory records", 14, true, 0},
    };
    const auto dialString = [](int slot) {
        std::string text = "ATD0770090" + std::to_string(1000 + slot) + "\r";
        text.resize(TelephoneSlot::kSize, ' ');
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        auto model = Model(c.type);
        for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot)
            ASSERT_TRUE(model->SetTelephoneNumber(slot, dialString(slot).substr(3, 11).c_str()));
        ASSERT_TRUE(model->SetTelephoneNumber(CAlarmConfig::kSlots - 1, "")) << "the last slot is blank";
        const UploadOptions options = Only(true, true, true, false, true);
        EXPECT_EQ(TelephoneSlotsSent(*model, c.commandFile), c.carried);

        CommandBytes sent;
        if (c.commandFile) {
            const std::optional<CommandBytes> buffer = ComposeCommandBuffer(*model, options, kRate);
            ASSERT_TRUE(buffer.has_value());
            sent = *buffer;
        } else {
            const auto messages = ComposeSmsMessages(*model, options, kRate);
            ASSERT_TRUE(messages.has_value());
            for (const CommandBytes& m : *messages) sent.insert(sent.end(), m.begin(), m.end());
        }
        const std::string bytes(sent.begin(), sent.end());
        std::vector<int> leftBehind;
        for (int slot = 0; slot < CAlarmConfig::kSlots - 1; ++slot) {
            EXPECT_EQ(bytes.find(dialString(slot)) != std::string::npos, slot < c.carried)
                << "slot " << slot + 1;
            if (slot >= c.carried) leftBehind.push_back(slot);
        }
        EXPECT_EQ(UnsentTelephoneSlots(*model, options, c.commandFile), leftBehind);
        EXPECT_EQ(UnsentTelephoneSlots(*model, Only(true, false, true, false, true), c.commandFile),
                  std::vector<int>{})
            << "no telephones chosen: none is left behind";
    }
}

}  // namespace
