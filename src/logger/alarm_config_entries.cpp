// Alarm entries, telephone slots, comments and report data of the alarm configuration.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "link/dial_text.h"
#include "logger/alarm_config.h"
#include "logger/setup_layout.h"
#include "logger/telephone_slot_sent.h"
#include "platform/le_bytes.h"
#include "suite/date_formatter.h"
#include "suite/suite_config.h"

namespace {

// The number starts right after these three characters, so a slot holds "ATD", 12 number
// characters and a CR in exactly its 16 bytes (3 + 12 + 1).
constexpr std::string_view kDialPrefix = "ATD";
constexpr char kCr = '\r';
constexpr std::size_t kNumberStart = kDialPrefix.size();
// Report times are counts of quarter hours, so every time they give falls on a 15-minute boundary
// and its seconds are 0.
constexpr int kQuarterHourSeconds = 900;
// A min-max record is 8 bytes: three little-endian 16-bit raw values in bytes 0..5, then two
// quarter-hour counts in bytes 6 and 7.
constexpr std::size_t kMinMaxValues = 3;
constexpr std::size_t kMinMaxFirstTime = 6;
constexpr std::size_t kMinMaxSecondTime = 7;
constexpr std::size_t kSetupSerialNumber = 0;
constexpr int kSecondsPerDay = 86400;

// Example: a count of 37 gives 37 * 900 = 33300 seconds, which is 9 hours, 15 minutes and 0
// seconds.
void SplitTime(int count, std::uint8_t& seconds, std::uint8_t& minutes, std::uint8_t& hours) {
    const int total = count * kQuarterHourSeconds;
    hours = static_cast<std::uint8_t>(total / 3600);
    minutes = static_cast<std::uint8_t>(total / 60 % 60);
    seconds = static_cast<std::uint8_t>(total % 60);
}

}  // namespace

AlarmEntry* CAlarmConfig::GetAlarmEntry(int index) {
    return EntryOk(index) ? &m_entries[index] : nullptr;
}
const AlarmEntry* CAlarmConfig::GetAlarmEntry(int index) const {
    return EntryOk(index) ? &m_entries[index] : nullptr;
}

int CAlarmConfig::IsAlarmEnabled(int index) const {
    return EntryOk(index) && (m_entries[index].bytes[0] & AlarmEntry::kEnabled) ? 1 : 0;
}

void CAlarmConfig::SetAlarmEnabled(int index, int enabled) {
    if (!EntryOk(index)) return;
    std::uint8_t& b = m_entries[index].bytes[0];
    b = static_cast<std::uint8_t>(enabled ? (b | AlarmEntry::kEnabled) : (b & ~AlarmEntry::kEnabled));
}

int CAlarmConfig::GetAlarmChannel(int index, int mode) const {
    if (!EntryOk(index)) return 0;
    // In both modes the mask leaves out bit 7, so the enabled flag is never read as part of the
    // channel.
    return m_entries[index].bytes[0] & (mode == kNarrowMode ? 0x07 : 0x7F);
}

void CAlarmConfig::SetAlarmChannel(int index, int channel, int mode) {
    if (!EntryOk(index)) return;
    std::uint8_t& b = m_entries[index].bytes[0];
    // Narrow mode keeps bits 3-7 (enabled, option, second channel). In wide mode bit 6 belongs to
    // the channel field, so only the enabled bit survives; for example 0xC5 with channel 10
    // becomes 0x8A.
    if (mode == kNarrowMode)
        b = static_cast<std::uint8_t>((b & 0xF8) | (channel & 0x07));
    else
        b = static_cast<std::uint8_t>((b & 0x80) | (channel & 0x7F));
}

int CAlarmConfig::GetAlarmSecondChannel(int index) const {
    return EntryOk(index) ? (m_entries[index].bytes[0] >> 3) & 0x07 : 0;
}

void CAlarmConfig::SetAlarmSecondChannel(int index, int channel) {
    if (!EntryOk(index)) return;
    std::uint8_t& b = m_entries[index].bytes[0];
    // The second channel goes into bits 3-5; channel 5 sets 0x28 and leaves the other bits as they
    // were.
    b = static_cast<std::uint8_t>((b & ~0x38) | ((channel & 0x07) << 3));
}

int CAlarmConfig::GetChannelOption(int index) const {
    // The stored bit means "off", so a zeroed entry reads as option on.
    return EntryOk(index) && !(m_entries[index].bytes[0] & AlarmEntry::kOptionOff) ? 1 : 0;
}

void CAlarmConfig::SetChannelOption(int index, int on) {
    if (!EntryOk(index)) return;
    std::uint8_t& b = m_entries[index].bytes[0];
    b = static_cast<std::uint8_t>(on ? (b & ~AlarmEntry::kOptionOff) : (b | AlarmEntry::kOptionOff));
}

int CAlarmConfig::GetAlarmType(int index) const {
    return EntryOk(index) ? m_entries[index].bytes[1] & 0x0F : 0;
}

void CAlarmConfig::SetAlarmType(int index, int alarmType) {
    if (!EntryOk(index)) return;
    // Types outside 1..12, such as 0 or 13, are stored as 7, the same type whose name
    // GetAlarmTypeName gives for unknown values.
    const int stored = alarmType >= 1 && alarmType <= 12 ? alarmType & 0x0F : 7;
    std::uint8_t& b = m_entries[index].bytes[1];
    b = static_cast<std::uint8_t>((b & 0xF0) | stored);
}

int CAlarmConfig::GetAlarmTelephone(int index) {
    if (!EntryOk(index)) return 0;
    std::uint8_t& b = m_entries[index].bytes[1];
    // For a logger that IsSixAlarmLogger marks, this getter writes to the entry: it clears the
    // slot nibble. That is why the method is not const.
    if (IsSixAlarmLogger(GetLoggerType())) {
        b &= 0x0F;
        return 0;
    }
    return b >> 4;
}

void CAlarmConfig::SetAlarmTelephone(int index, int slot) {
    if (!EntryOk(index)) return;
    std::uint8_t& b = m_entries[index].bytes[1];
    // Only 4 bits fit, so slot 16 would be stored as 0.
    b = static_cast<std::uint8_t>((b & 0x0F) | ((slot & 0x0F) << 4));
}

int CAlarmConfig::GetAlarmPersistence(int index) const {
    return EntryOk(index) ? m_entries[index].bytes[2] : 0;
}
void CAlarmConfig::SetAlarmPersistence(int index, int count) {
    if (EntryOk(index)) m_entries[index].bytes[2] = static_cast<std::uint8_t>(count);
}
int CAlarmConfig::GetAlarmOutOf(int index) const {
    return EntryOk(index) ? m_entries[index].bytes[3] : 0;
}
void CAlarmConfig::SetAlarmOutOf(int index, int count) {
    if (EntryOk(index)) m_entries[index].bytes[3] = static_cast<std::uint8_t>(count);
}

int CAlarmConfig::GetLoggerAlarmType(int index) const {
    if (!m_loggerAlarmTable || !EntryOk(index)) return -1;
    // The table read from the logger uses the AlarmEntry layout of 4 bytes per entry, and byte 1
    // holds the type nibble.
    return (*m_loggerAlarmTable)[index * AlarmEntry::kSize + 1] & 0x0F;
}

int CAlarmConfig::GetLoggerAlarmChannel(int index) const {
    if (!m_loggerAlarmTable || !EntryOk(index)) return -1;
    // With the narrow channel field the bits above the channel hold the second channel and
    // the option, which are no part of the channel a report names.
    const int mask = UsesNarrowChannelField(GetLoggerType(), &Image()) != 0 ? 0x07 : 0x7F;
    return (*m_loggerAlarmTable)[index * AlarmEntry::kSize] & mask;
}

TelephoneSlot* CAlarmConfig::GetTelephoneSlot(int slot) {
    return slot >= 0 && slot < kSlots ? &m_telephones[slot] : nullptr;
}
const TelephoneSlot* CAlarmConfig::GetTelephoneSlot(int slot) const {
    return slot >= 0 && slot < kSlots ? &m_telephones[slot] : nullptr;
}

const char* CAlarmConfig::GetTelephoneNumber(int slot) {
    m_telephoneText.fill(0);
    const TelephoneSlot* s = GetTelephoneSlot(slot);
    // The buffer is cleared first, so a slot without the dial prefix answers an empty text rather
    // than the previous result.
    if (!s || std::string_view(s->bytes.data(), kNumberStart) != kDialPrefix) return m_telephoneText.data();
    for (std::size_t i = 0; i < TelephoneSlot::kNumberLength; ++i) {
        const char c = s->bytes[kNumberStart + i];
        // The buffer has one byte more than the 12 number characters, so the text always ends; the
        // first CR ends it earlier.
        m_telephoneText[i] = c == kCr ? '\0' : c;
    }
    return m_telephoneText.data();
}

bool CAlarmConfig::SetTelephoneNumber(int slot, const char* text) {
    TelephoneSlot* s = GetTelephoneSlot(slot);
    if (!s) return false;
    std::string_view number = text ? std::string_view(text) : std::string_view();
    // Only the first 12 characters are kept and checked; anything after them is dropped without a
    // check.
    number = number.substr(0, std::min(number.size(), TelephoneSlot::kNumberLength));
    // The check comes before any write, so a rejected number leaves the slot as it was.
    if (!std::all_of(number.begin(), number.end(), IsDialCharacter)) return false;
    s->bytes.fill(' ');
    std::copy(kDialPrefix.begin(), kDialPrefix.end(), s->bytes.begin());
    std::copy(number.begin(), number.end(), s->bytes.begin() + kNumberStart);
    // The CR lands at index 3 + length, at most 15. An empty number gives "ATD", a CR and 12
    // spaces.
    s->bytes[kNumberStart + number.size()] = kCr;
    return true;
}

// Answers 16 spaces when the slot lacks the dial prefix or its number is empty or only spaces;
// otherwise answers the slot as it is.
TelephoneSlot TelephoneSlotToSend(const TelephoneSlot& slot) {
    TelephoneSlot out;
    out.bytes.fill(' ');
    if (std::string_view(slot.bytes.data(), kNumberStart) != kDialPrefix) return out;
    // The number ends at the first CR; one of only spaces dials nothing either.
    const std::string_view after(slot.bytes.data() + kNumberStart, TelephoneSlot::kNumberLength);
    // With no CR, find answers npos and the whole 12-character field counts as the number.
    const std::string_view number = after.substr(0, after.find(kCr));
    if (number.find_first_not_of(' ') == std::string_view::npos) return out;
    return slot;
}

void CAlarmConfig::SetLongCommentText(const char* editText) {
    // At most 127 bytes are copied, starting where the long comment begins, just after the short
    // comment.
    CSiteIdCodec::CopyCommentIn(editText ? editText : "", GetLongComment(),
                                static_cast<int>(kLongCommentSize - 1));
    // The last byte of the whole comment block is forced to 0, so the text stays ended whatever
    // was copied in.
    m_comments[kCommentSize - 1] = 0;
}

void CAlarmConfig::GetLongCommentText(char* buffer, int length) const {
    CSiteIdCodec::CopyCommentOut(GetLongComment(), static_cast<int>(kLongCommentSize - 1), buffer, length);
}

int CAlarmConfig::PrefixSerialNumber() {
    if (GetLoggerType() != 1) return 0;
    // The serial is the first 16-bit little-endian word of the block with bit 15 masked off. Only
    // its last four digits are used, so 12345 gives "2345,".
    const unsigned serial = vt::le::U16(m_image->Block(), kSetupSerialNumber) & 0x7FFFu;
    char prefix[8] = {};
    std::snprintf(prefix, sizeof prefix, "%04u,", serial % 10000u);
    char* c = GetShortComment();
    // A comment that already starts with this exact prefix is left alone.
    if (std::memcmp(c, prefix, 5) == 0) return 0;
    const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    // Another 4-digit prefix with a comma is overwritten in place, so the comment is not shifted
    // twice.
    if (digit(c[0]) && digit(c[1]) && digit(c[2]) && digit(c[3]) && c[4] == ',') {
        std::memcpy(c, prefix, 5);
        return 0;
    }
    // Characters 0..9 move to 5..14; the last byte stays the comment's terminator.
    std::memmove(c + 5, c, kShortCommentSize - 6);
    std::memcpy(c, prefix, 5);
    c[kShortCommentSize - 1] = 0;
    return 1;
}

const std::uint8_t* CAlarmConfig::GetExceedance(int index) const {
    if (index < 0 || index >= kExceedances) return nullptr;
    return m_exceedances.data() + index * kExceedanceRecordSize;
}

const MinMaxResult* CAlarmConfig::GetMinMaxEntry(int channel, int day) {
    // The result is reset first, so an index out of range answers zeros rather than the previous
    // call's values.
    m_minMaxResult = MinMaxResult{};
    if (!ChannelOk(channel) || day < 0 || day >= kReportDays) return &m_minMaxResult;
    std::span<const std::uint8_t> rec(m_minMax[channel].data() + day * kMinMaxRecordSize, kMinMaxRecordSize);
    for (std::size_t i = 0; i < kMinMaxValues; ++i)
        m_minMaxResult.values[i] = RawToValue(channel, vt::le::I16(rec, 2 * i));
    SplitTime(rec[kMinMaxFirstTime], m_minMaxResult.firstSeconds, m_minMaxResult.firstMinutes,
              m_minMaxResult.firstHours);
    SplitTime(rec[kMinMaxSecondTime], m_minMaxResult.secondSeconds, m_minMaxResult.secondMinutes,
              m_minMaxResult.secondHours);
    return &m_minMaxResult;
}

const OccurrenceResult* CAlarmConfig::GetOccurrenceTimes(int channel, int index) {
    if (!ChannelOk(channel) || index < 0 || index >= kOccurrences) return &m_occurrenceResult;
    // Each occurrence record is two quarter-hour counts: the start, then the end.
    const std::uint8_t* rec = m_occurrences[channel].data() + index * kOccurrenceRecordSize;
    SplitTime(rec[0], m_occurrenceResult.startSeconds, m_occurrenceResult.startMinutes,
              m_occurrenceResult.startHours);
    SplitTime(rec[1], m_occurrenceResult.endSeconds, m_occurrenceResult.endMinutes,
              m_occurrenceResult.endHours);
    return &m_occurrenceResult;
}

void CAlarmConfig::FormatReportDate(int n, std::string& out) const {
    out.clear();
    if (!m_image->IsValid()) return;
    std::int64_t clock = 0;
    // Only recording mode 2 gives a date; in any other mode, or when the clock cannot be read, the
    // text stays empty.
    if (CSetupLayout::GetRecordingMode(m_image->Block(), GetLoggerType(), 0) != 2) return;
    if (!CSetupLayout::ReadClockSeconds(m_image->Block(), GetLoggerType(), &clock)) return;
    int format = 0;
    // Without a suite configuration, date format 0 is used.
    if (g_suiteConfig) format = g_suiteConfig->GetRecord().U8(SuiteConfigRecord::dateFormat);
    // Example: n = 1 moves the clock back by 86400 seconds, one day. When the formatter fails, any
    // partial text is cleared.
    if (CDateFormatter::FormatDate(clock - static_cast<std::int64_t>(n) * kSecondsPerDay, out, format) < 0)
        out.clear();
}
