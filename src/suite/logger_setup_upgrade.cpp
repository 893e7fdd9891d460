/*
 * Upgrades a logger setup record from an older store layout to the current one by walking a fixed
 * chain of steps. Each step builds a buffer of the next layout, filled with that layout's
 * defaults, or with the defaults already loaded into the output record for the last step. It then
 * copies byte ranges from the current buffer as its Move list says, and applies an optional rule
 * for fields whose meaning changed. The buffers are swapped after every step, so a version-100
 * record passes through all nine steps and a version-300 record through the last one only.
 * StepsFit checks at compile time that the chain is unbroken and that every move fits both
 * layouts.
 */
#include "suite/logger_setup_upgrade.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"

namespace le = vt::le;
using R = LoggerSetupRecord;

namespace logger_setup_upgrade {
namespace {

// new[to .. to + (last - from)] <- old[from .. last], both ends included.
struct Move {
    int to;
    int from;
    int last;
};

using Rule = void (*)(std::span<const std::uint8_t> old, std::span<std::uint8_t> next);

// `from` and `to` are store versions, and `moves` points to `moveCount` ranges copied in order.
// `rule`, when set, runs after the copies and gets both the pre-step and the new buffer.
struct Step {
    int from;
    int to;
    const Move* moves;
    int moveCount;
    Rule rule;
};

// Bytes 214..843 of layout 100 land at 210..839, moving the channel blocks down by 4. Bytes
// 74..104 are not moved at all and are filled in by the rule.
constexpr Move k100To120[] = {{0, 0, 73}, {105, 105, 105}, {210, 214, 843}};
constexpr Move k120To200[] = {{0, 0, 1809}};
// Old bytes 210..1429 shift up by 30 to 240..1459, which leaves bytes 210..239 to the new flag
// groups at 210, 220 and 230 with their defaults.
constexpr Move k200To210[] = {{0, 0, 209}, {240, 210, 1429}};
constexpr Move k210To220[] = {{0, 0, 1839}};
constexpr Move k220To230[] = {{0, 0, 69}, {78, 74, 3179}};
constexpr Move k230To240[] = {{0, 0, 108},
                              {110, 110, 243},
                              {276, 244, 1973},
                              // the first 130 bytes of each 166-byte per-channel block <- the 130-byte blocks
                              {1876 + 0 * 166, 1844 + 0 * 130, 1844 + 0 * 130 + 129},
                              {1876 + 1 * 166, 1844 + 1 * 130, 1844 + 1 * 130 + 129},
                              {1876 + 2 * 166, 1844 + 2 * 130, 1844 + 2 * 130 + 129},
                              {1876 + 3 * 166, 1844 + 3 * 130, 1844 + 3 * 130 + 129},
                              {1876 + 4 * 166, 1844 + 4 * 130, 1844 + 4 * 130 + 129},
                              {1876 + 5 * 166, 1844 + 5 * 130, 1844 + 5 * 130 + 129},
                              {1876 + 6 * 166, 1844 + 6 * 130, 1844 + 6 * 130 + 129},
                              {1876 + 7 * 166, 1844 + 7 * 130, 1844 + 7 * 130 + 129},
                              {1876 + 8 * 166, 1844 + 8 * 130, 1844 + 8 * 130 + 129},
                              {1876 + 9 * 166, 1844 + 9 * 130, 1844 + 9 * 130 + 129},
                              {3536, 3144, 6143}};
constexpr Move k240To250[] = {{0, 0, 6535}};
// The groups widen from 10 to 16 channels. For example, the old int32 group at 164..203 (10
// values, 40 bytes) goes to 188..227, while its new room runs up to 251, so the last 6 slots keep
// their defaults.
constexpr Move k250To300[] = {{0, 0, 110},        {112, 112, 163},    {188, 164, 203},    {252, 204, 213},
                              {268, 214, 223},    {284, 224, 233},    {300, 234, 243},    {316, 244, 274},
                              {348, 276, 1175},   {1788, 1176, 1495}, {2300, 1496, 1875}, {2908, 1876, 3535},
                              {5564, 3536, 6535}, {10340, 6536, 6945}};
constexpr Move k300To310[] = {{0, 0, 10995}};

// The telephone text is copied up to its terminator and stays within its 31-byte field; the
// unit code of each of the 7 channel names follows its block's sensor kind.
void Rule100To120(std::span<const std::uint8_t> old, std::span<std::uint8_t> next) {
    // The moves skip bytes 74..104, so the field holds only its default until this copy. With at
    // most 30 characters taken, the terminator at kPhone + size lands at 104 at the latest.
    constexpr std::size_t kPhone = 74;
    const std::string_view phone = le::Text(old, kPhone, R::kTextSize31 - 1);
    std::memcpy(next.data() + kPhone, phone.data(), phone.size());
    next[kPhone + phone.size()] = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        // The kind is read from the new buffer, where the moves have already placed the 7 old
        // blocks at 210. Kinds 2 to 4 get unit code 1, and every other kind gets 2.
        const std::uint8_t kind = next[210 + i * ChannelRecord::kSize + ChannelRecord::sensorKind];
        le::PutI16(next, 1110 + i * R::kChannelNameSize + R::kChannelNameText,
                   (kind >= 2 && kind <= 4) ? 1 : 2);
    }
}

// The value at 70 becomes a float; kinds 3 and 4 lose the byte at +16 of their blocks.
void Rule220To230(std::span<const std::uint8_t> old, std::span<std::uint8_t> next) {
    // Bytes 70..73 are not moved by this step, so the int is read from the old buffer; a stored 5
    // becomes 5.0f.
    le::PutF32(next, R::kValue70, static_cast<float>(le::I32(old, R::kValue70)));
    for (std::size_t i = 0; i < 10; ++i) {
        // The offset 244 is where layout 230 puts its channel blocks, and the kinds come from the
        // already moved bytes.
        const std::size_t block = 244 + i * ChannelRecord::kSize;
        const std::uint8_t kind = next[block + ChannelRecord::sensorKind];
        if (kind == 3 || kind == 4) next[block + ChannelRecord::scaleOffset] = 0;
    }
}

// The dial mode is cleared; a dialled record on connection type 0 moves to type 2.
void Rule230To240(std::span<const std::uint8_t> old, std::span<std::uint8_t> next) {
    next[R::kDialMode] = 0;
    // Reads the old buffer because the dial mode in the new buffer has just been cleared.
    if (old[R::kDialMode] == 1 && old[R::kConnectionType] == 0) next[R::kConnectionType] = 2;
}

constexpr Step kSteps[] = {
    {100, 120, k100To120, 3, Rule100To120}, {120, 200, k120To200, 1, nullptr},
    {200, 210, k200To210, 2, nullptr},      {210, 220, k210To220, 1, nullptr},
    {220, 230, k220To230, 2, Rule220To230}, {230, 240, k230To240, 14, Rule230To240},
    {240, 250, k240To250, 1, nullptr},      {250, 300, k250To300, 14, nullptr},
    {300, 310, k300To310, 1, nullptr},
};

// Gives 0 for an unknown version, so any bound check against it in StepsFit fails.
constexpr int LayoutSize(int version) {
    for (const Layout& layout : kLayouts) {
        if (layout.version == version) return layout.size;
    }
    return 0;
}

// Every move lies inside both layouts, and the steps chain from 100 to 310.
constexpr bool StepsFit() {
    int expectedFrom = 100;
    for (const Step& s : kSteps) {
        if (s.from != expectedFrom) return false;
        expectedFrom = s.to;
        for (int i = 0; i < s.moveCount; ++i) {
            const Move& m = s.moves[i];
            if (m.from < 0 || m.last < m.from || m.last >= LayoutSize(s.from)) return false;
            if (m.to < 0 || m.to + (m.last - m.from) >= LayoutSize(s.to)) return false;
        }
    }
    // The chain has to end at the current version, or the final step in UpgradeLoggerSetup never
    // takes the output record's bytes.
    return expectedFrom == R::kVersion;
}
static_assert(StepsFit());
// The two 14s in kSteps are written by hand; this ties them to the array lengths.
static_assert(sizeof k230To240 / sizeof(Move) == 14 && sizeof k250To300 / sizeof(Move) == 14);
// Lets the final memcpy take exactly R::kSize bytes from the last step's buffer.
static_assert(LayoutSize(310) == static_cast<int>(R::kSize));

}  // namespace
}  // namespace logger_setup_upgrade

int SetupRecordSizeForVersion(int version) {
    const logger_setup_upgrade::Layout* layout = logger_setup_upgrade::FindLayout(version);
    // An unknown version falls back to the current record size.
    return layout != nullptr ? layout->size : static_cast<int>(R::kSize);
}

std::vector<std::uint8_t> AllocSetupRecordForVersion(int version) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(SetupRecordSizeForVersion(version)), 0);
}

void UpgradeLoggerSetup(std::span<const std::uint8_t> old, int version, LoggerSetupRecord& out,
                        const LoggerSetupDefaults& defaults) {
    using namespace logger_setup_upgrade;
    // A current record is left as it stands, and defaults are not loaded.
    if (version == R::kVersion) return;
    LoadSetupRecordDefaults(out, defaults);
    const Layout* layout = FindLayout(version);
    // An unknown version leaves `out` with just the loaded defaults.
    if (layout == nullptr) return;

    std::vector<std::uint8_t> current = AllocSetupRecordForVersion(version);
    // A shorter old record stays zero-filled to the layout size, and bytes past the layout size
    // are dropped.
    std::memcpy(current.data(), old.data(), std::min(old.size(), current.size()));
    for (const Step& step : kSteps) {
        // Steps below the stored version are skipped, so the walk starts at the step whose `from`
        // equals it.
        if (step.from < version) continue;
        std::vector<std::uint8_t> next;
        if (step.to == R::kVersion) {
            // The last step builds on the defaults that LoadSetupRecordDefaults put into `out`.
            next.assign(out.bytes.begin(), out.bytes.end());
        } else {
            // Never null here, because StepsFit proves every step's target has a layout of nonzero
            // size.
            const Layout& to = *FindLayout(step.to);
            next.assign(static_cast<std::size_t>(to.size), 0);
            SetLayoutDefaults(to, next, defaults);
        }
        for (int i = 0; i < step.moveCount; ++i) {
            const Move& m = step.moves[i];
            std::memcpy(next.data() + m.to, current.data() + m.from,
                        static_cast<std::size_t>(m.last - m.from + 1));
        }
        // The rule runs after the moves, so it can both read moved bytes in `next` and reach old
        // fields that no move copied.
        if (step.rule != nullptr) step.rule(current, next);
        current.swap(next);
    }
    std::memcpy(out.bytes.data(), current.data(), R::kSize);
    FixUpLoggerSetup(out, defaults);
}
