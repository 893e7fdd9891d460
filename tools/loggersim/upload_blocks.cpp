// The logger's side of an upload: each settings block of a "Z" or "W" write is taken apart and
// its values stored in the tables where the logger keeps them, in the form its reads return.
#include <algorithm>

#include "logger_image.h"
#include "platform/le_bytes.h"

namespace sim {
namespace {

// Block ids and record codes of the settings an upload sends.
constexpr std::uint8_t kQuarterHourBlock = 1;
constexpr std::uint8_t kExceedanceBlock = 2;
constexpr std::uint8_t kTelephoneBlock = 4;
constexpr std::uint8_t kLevelBlock = 5;
constexpr std::uint8_t kAlarmEntryBlock = 6;
constexpr std::uint8_t kShortCommentBlock = 7;
constexpr std::uint8_t kLongCommentBlock = 8;
constexpr std::uint8_t kProfilePacket = 113;
constexpr std::uint8_t kDifferentialRecord = 0x77;
constexpr std::uint8_t kRateOfChangeRecord = 0x90;
constexpr std::uint8_t kPad = '_';  // ends a block-write payload
constexpr std::uint8_t kEndByte = 255;

constexpr int kDayTypes = 7;
constexpr std::size_t kQuarterHourDay = 192;  // 96 points of 2 bytes
constexpr std::size_t kQuarterHourHead = 9;
constexpr std::size_t kHourlyBand = 48;  // 24 hours of 2 bytes
constexpr std::size_t kHourlyDay = 2 * kHourlyBand;
constexpr std::size_t kPacketSize = 99;
constexpr std::size_t kChannelEntry = 7;  // levels and exceedance settings: channel and 6 bytes
constexpr std::size_t kAlarmBlockEntry = 5;
constexpr std::size_t kAlarmBlockSize = 1 + kAlarmBlockEntry * LoggerImage::kAlarmEntries + 1;
constexpr std::size_t kFourByteRecord = 4;

// Level record: raw upper, lower and minimum night, then a word that is the rate of change on
// binary loggers and the lower and upper exceedance setting on the others, then two words.
constexpr std::size_t kLevelUpper = 0, kLevelRate = 6, kLevelExceedances = 6, kLevelWords = 8;

// Alarm entries: the upload counts entries and channels from 1 and carries the enabled bit in
// the entry number; the logger's table holds the channel from 0 and the enabled bit with it.
constexpr std::uint8_t kEnabled = 0x80;
constexpr std::uint8_t kOptionOff = 0x40;
constexpr std::uint8_t kNumberBits = 0x7F;
constexpr std::uint8_t kWideChannelBits = 0x7F;
constexpr std::uint8_t kNarrowBits = 0x07;
constexpr int kSecondChannelShift = 3;

// A logger keeps values only for the channels, slots and entries it has: what falls outside
// its table is dropped, and every read keeps its size.
void Put(Bytes& table, std::size_t offset, std::span<const std::uint8_t> bytes) {
    if (offset + bytes.size() > table.size()) return;
    std::copy(bytes.begin(), bytes.end(), table.begin() + static_cast<long>(offset));
}

// One alarm entry of the upload (number, channel byte, telephone and type, persistence,
// out-of count) as the logger's table holds it.
std::array<std::uint8_t, LoggerImage::kAlarmEntry> TableEntry(std::span<const std::uint8_t> e, bool pairs) {
    const std::uint8_t enabled = e[0] & kEnabled;
    std::uint8_t channels = 0;
    if (pairs) {
        // Three bits of channel + 1 and three of second channel + 1, both counted round in 3 bits.
        const int channel = ((e[1] & kNarrowBits) + kNarrowBits) & kNarrowBits;
        const int second = (((e[1] >> kSecondChannelShift) & kNarrowBits) + kNarrowBits) & kNarrowBits;
        channels = static_cast<std::uint8_t>((e[1] & kOptionOff) | (second << kSecondChannelShift) | channel);
    } else {
        channels = static_cast<std::uint8_t>(((e[1] & kWideChannelBits) - 1) & kWideChannelBits);
    }
    return {static_cast<std::uint8_t>(enabled | channels), e[2], e[3], e[4]};
}

// The blocks that hold a list of channel entries ended by 255: the entries, or nothing when
// the end byte is missing or a channel is out of range.
std::optional<std::size_t> ChannelEntries(std::span<const std::uint8_t> rest) {
    std::size_t n = 0;
    while (1 + kChannelEntry * n < rest.size() && rest[1 + kChannelEntry * n] != kEndByte) {
        const std::uint8_t channel = rest[1 + kChannelEntry * n];
        if (channel < 1 || channel > kChannelTables || 1 + kChannelEntry * (n + 1) > rest.size())
            return std::nullopt;
        ++n;
    }
    if (1 + kChannelEntry * n >= rest.size()) return std::nullopt;
    return n;
}

}  // namespace

int LoggerImage::ApplyBlocks(std::span<const std::uint8_t> data) {
    LoggerTables& t = tables_;
    int applied = 0;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::span<const std::uint8_t> rest = data.subspan(pos);
        std::size_t used = 0;
        switch (rest[0]) {
            case kQuarterHourBlock: {
                // One day type of a channel's quarter-hour profile.
                const std::size_t size = kQuarterHourHead + kQuarterHourDay;
                if (rest.size() < size || rest[1] < 1 || rest[1] > kChannelTables || rest[2] < 1 ||
                    rest[2] > kDayTypes)
                    return -1;
                Put(t.quarterHour[rest[1] - 1u], (rest[2] - 1u) * kQuarterHourDay,
                    rest.subspan(kQuarterHourHead, kQuarterHourDay));
                used = size;
                break;
            }
            case kExceedanceBlock:
            case kLevelBlock: {
                const std::optional<std::size_t> n = ChannelEntries(rest);
                if (!n) return -1;
                for (std::size_t c = 0; c < *n; ++c) {
                    const std::span<const std::uint8_t> e =
                        rest.subspan(1 + kChannelEntry * c, kChannelEntry);
                    const std::size_t record = (e[0] - 1u) * kLevelRecord;
                    if (rest[0] == kLevelBlock) {
                        // Upper, lower and minimum night as sent; the rest of the record stays.
                        Put(t.levels, record + kLevelUpper, e.subspan(1, 6));
                    } else {
                        // The two exceedance settings, then the two words that follow them.
                        Put(t.levels, record + kLevelExceedances, e.subspan(1, 2));
                        Put(t.levels, record + kLevelWords, e.subspan(3, 4));
                    }
                }
                used = kChannelEntry * *n + 2;
                break;
            }
            case kTelephoneBlock: {
                // Eight slots, each behind its number (from 1), with a zero after it in the wide form.
                const std::size_t entry =
                    HasNarrowTelephoneEntries(type_) ? 1 + kTelephoneSlot : 2 + kTelephoneSlot;
                const std::size_t size = 8 * entry + 2;
                if (rest.size() < size || rest[size - 1] != kEndByte) return -1;
                for (std::size_t i = 0; i < 8; ++i)
                    if (rest[1 + entry * i] < 1 || rest[1 + entry * i] > 16) return -1;
                for (std::size_t i = 0; i < 8; ++i) {
                    const std::span<const std::uint8_t> e = rest.subspan(1 + entry * i, entry);
                    Put(t.telephones, (e[0] - 1u) * kTelephoneSlot, e.subspan(1, kTelephoneSlot));
                }
                used = size;
                break;
            }
            case kAlarmEntryBlock: {
                if (rest.size() < kAlarmBlockSize || rest[kAlarmBlockSize - 1] != kEndByte) return -1;
                for (std::size_t i = 0; i < static_cast<std::size_t>(kAlarmEntries); ++i) {
                    const int number = rest[1 + kAlarmBlockEntry * i] & kNumberBits;
                    if (number < 1 || number > kAlarmEntries) return -1;
                }
                for (std::size_t i = 0; i < static_cast<std::size_t>(kAlarmEntries); ++i) {
                    const auto e = rest.subspan(1 + kAlarmBlockEntry * i, kAlarmBlockEntry);
                    Put(t.alarms, ((e[0] & kNumberBits) - 1u) * kAlarmEntry, TableEntry(e, PairsChannels()));
                }
                used = kAlarmBlockSize;
                break;
            }
            case kShortCommentBlock:
                if (rest.size() < 1 + kShortComment) return -1;
                SetComments(rest.subspan(1, kShortComment), {});
                used = 1 + kShortComment;
                break;
            case kLongCommentBlock:
                if (rest.size() < 1 + kLongComment) return -1;
                SetComments({}, rest.subspan(1, kLongComment));
                used = 1 + kLongComment;
                break;
            case kProfilePacket: {
                // A channel's hourly lower and upper band for every day type of the mask.
                if (rest.size() < kPacketSize || rest[1] < 1 || rest[1] > kChannelTables) return -1;
                for (int d = 0; d < kDayTypes; ++d)
                    if (rest[2] & (1 << d))
                        Put(t.hourly[rest[1] - 1u], static_cast<std::size_t>(d) * kHourlyDay,
                            rest.subspan(3, kHourlyDay));
                used = kPacketSize;
                break;
            }
            case kRateOfChangeRecord:
                // Channel counted from 0.
                if (rest.size() < kFourByteRecord || rest[1] >= kChannelTables) return -1;
                Put(t.levels, rest[1] * kLevelRecord + kLevelRate, rest.subspan(2, 2));
                used = kFourByteRecord;
                break;
            case kDifferentialRecord:
                // Alarm entry counted from 0.
                if (rest.size() < kFourByteRecord || rest[1] >= kAlarmEntries) return -1;
                Put(t.differentials, rest[1] * 2u, rest.subspan(2, 2));
                used = kFourByteRecord;
                break;
            case kPad: return applied;
            default: return -1;
        }
        pos += used;
        ++applied;
    }
    return applied;
}

}  // namespace sim
