// Arbitrary logger replies decoded into the alarm configuration. Input: a type selector, then
// the telephone block (256), the level block of four channels (48), the comment block (144),
// the alarm table (64), the differential block (32), a quarter-hour block (1344), the hourly
// block of four channels (2688), then the setup area (2048) and the alarm area (3360) of a type
// 14/15 logger; each part zero-filled when the input ends early.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/support/sandbox.h"
#include "logger/alarm_config.h"

namespace {

// Returns exactly n bytes: it copies min(size, n) bytes from the input, zero-fills the rest, and
// advances data and size past what it used, so successive calls walk the input block by block. For
// example, with 100 bytes left and n = 256, it copies 100 bytes and adds 156 zeros; size becomes
// 0, and every later Take yields only zeros.
std::vector<std::uint8_t> Take(const std::uint8_t*& data, std::size_t& size, std::size_t n) {
    std::vector<std::uint8_t> part(n, 0);
    const std::size_t k = std::min(size, n);
    std::copy_n(data, k, part.begin());
    data += k;
    size -= k;
    return part;
}

// After decoding, each alarm entry must hold these values: a type of 1..10 in the low nibble of
// byte 1, and bytes 2 and 3 each in 1..32. The channel field in byte 0 must lie below the channel
// count. On loggers for which IsSixAlarmLogger is nonzero, the high nibble of byte 1 must be zero.
void CheckEntries(CAlarmConfig& c) {
    const int channels = c.Image().ChannelCount();
    const bool memory = IsSixAlarmLogger(c.GetLoggerType()) != 0;
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        const AlarmEntry& e = *c.GetAlarmEntry(i);
        const int type = e.bytes[1] & 0x0F;
        vt_fuzz::Check(type >= 1 && type <= 10);
        vt_fuzz::Check(e.bytes[2] >= 1 && e.bytes[2] <= 32 && e.bytes[3] >= 1 && e.bytes[3] <= 32);
        const int mask = UsesNarrowChannelField(c.GetLoggerType(), &c.Image()) ? 0x07 : 0x7F;
        // With std::max, an image that reports zero channels still demands channel field 0 instead
        // of rejecting every entry.
        vt_fuzz::Check((e.bytes[0] & mask) < std::max(channels, 1));
        if (memory) vt_fuzz::Check((e.bytes[1] >> 4) == 0);
    }
}

// A slot equal to the sixteen-space text is skipped. Any other slot must start with "ATD",
// followed by dial characters up to the first CR, or the next 13 characters when it has no CR.
// After a CR, only spaces may follow.
void CheckSlots(const CAlarmConfig& c) {
    static constexpr std::string_view kDial = "0123456789*#,+WPT!@ ";
    for (int s = 0; s < CAlarmConfig::kSlots; ++s) {
        const auto& b = c.GetTelephoneSlot(s)->bytes;
        const std::string_view text(b.data(), b.size());
        if (text == std::string_view("                ")) continue;
        vt_fuzz::Check(text.substr(0, 3) == "ATD");
        const std::size_t cr = text.find('\r', 3);
        const std::string_view number = text.substr(3, cr == std::string_view::npos ? 13 : cr - 3);
        for (char ch : number) vt_fuzz::Check(kDial.find(ch) != std::string_view::npos);
        if (cr != std::string_view::npos)
            for (char ch : text.substr(cr + 1)) vt_fuzz::Check(ch == ' ');
    }
}

}  // namespace

// Byte 0 picks the type modulo 7 and sets the pairs layout by its top bit. For example, 0x83 is
// 131, and 131 % 7 = 5, which selects type 56 with pairs on. Empty input falls back to type 1 with
// no pairs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("alarm_replies_fuzz");
    // The configuration is static and so is reused across runs; ApplyLoggerType and
    // ResetConfiguration at the start of each run bring it back to the chosen type before any
    // block is applied.
    static CAlarmConfig config;
    static constexpr int kTypes[] = {1, 12, 14, 15, 56, 58, 84};
    CAlarmConfig& c = config;
    const int type = size ? kTypes[data[0] % std::size(kTypes)] : 1;
    const bool pairs = size && (data[0] & 0x80);
    if (size) {
        ++data;
        --size;
    }
    c.ApplyLoggerType(type, 0);
    c.ResetConfiguration();
    if (pairs) {
        c.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
        SetChannelPairsFlag(1, type, &c.Image());
    }
    c.SetTelephoneBlockRaw(Take(data, size, 256));
    // The level block is decoded with the image's own channel count, and its last argument is 1
    // only for type 12.
    c.SetLevelBlockRaw(Take(data, size, 48), c.Image().ChannelCount(), type == 12 ? 1 : 0);
    c.SetCommentBlockRaw(Take(data, size, 144));
    const auto table = Take(data, size, 64);
    // Take always returns exactly 64 bytes, so the fixed-extent first<64> never reaches past the
    // vector.
    c.SetAlarmTableRaw(std::span<const std::uint8_t>(table).first<64>());
    c.SetDifferentialBlockRaw(Take(data, size, 32));
    const auto quarter = Take(data, size, 1344);
    c.SetQuarterHourProfilesRaw(1, std::span<const std::uint8_t>(quarter).first<1344>());
    c.SetHourlyProfileBlockRaw(Take(data, size, 2688), 4);
    CheckEntries(c);
    CheckSlots(c);
    // Both comments must stay terminated inside their fields whatever the comment block held.
    vt_fuzz::Check(c.GetShortComment()[15] == 0 && c.GetLongComment()[127] == 0);
    for (int ch = 0; ch < CAlarmConfig::kChannels; ++ch) {
        c.ResetRangeCheck();
        c.EncodeAlarmLevels(ch);
        c.EncodeHourlyProfiles(ch);
    }
    std::array<std::uint8_t, CAlarmConfig::kProfilePacketSize> packet{};
    for (int g = 1; g <= 8; ++g) c.BuildProfilePacket(2, g, packet);

    // Only types 14 and 15 read the setup and alarm areas, taken from whatever input follows the
    // profile blocks. Loading them must report 1, and every alarm type must then fall in 3..12.
    if (type == 14 || type == 15) {
        const auto setup = Take(data, size, LoggerInfoImage::kSetupAreaSize);
        const auto alarms = Take(data, size, LoggerInfoImage::kAlarmAreaSize);
        std::copy(setup.begin(), setup.end(), c.Image().SetupArea().begin());
        std::copy(alarms.begin(), alarms.end(), c.Image().AlarmArea().begin());
        vt_fuzz::Check(c.LoadFromLoggerSetup() == 1);
        vt_fuzz::Check(c.GetShortComment()[15] == 0);
        for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
            const int t = c.GetAlarmType(i);
            vt_fuzz::Check(t >= 3 && t <= 12);
        }
    }
    return 0;
}
