#include "link/logger_requests.h"

#include <algorithm>
#include <array>

#include "link/logger_protocol.h"

namespace {

constexpr std::array<int, 2> kAscii20Types = {3, 50};
constexpr std::array<int, 4> kAscii10Types = {1, 2, 51, 52};
// Types that read their blocks in the binary set when their block says so, else in ASCII "10".
constexpr std::array<int, 18> kFlaggedTypes = {10, 12, 13, 56, 60, 61, 62, 63, 65,
                                               67, 68, 69, 72, 79, 81, 82, 83, 84};
constexpr int kBinaryCommentType = 71;
constexpr int kMaskChannels = 8;  // the binary profile's one-byte channel mask

constexpr std::int32_t kBinaryByteDelayMs = 50;
constexpr std::int32_t kSlowBinaryByteDelayMs = 120;

template <std::size_t N>
bool In(const std::array<int, N>& types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// How each type is asked for its information block.
enum class InfoSet : std::uint8_t {
    kAscii10,  // arg: the variant (0: the type itself)
    kAscii20,
    kAscii50,
    kAscii40,
    kPlain10,
    kBinary,       // arg: byte delay; parameter byte 0
    kBinaryParam,  // arg: byte delay; parameter byte 1 when the long form is asked for
    kBinary10,
    kBinary58,
    kBinary71,
    kBinary75,
    kBinary81,
};
struct InfoRow {
    std::array<std::uint8_t, 10> types;  // 0 ends a short list
    InfoSet set;
    std::int32_t arg;
};
constexpr std::array<InfoRow, 15> kInfoRows = {{
    {{1, 2, 51, 52}, InfoSet::kAscii10, kAscii10Standard},
    {{3, 50}, InfoSet::kAscii20, 0},
    {{4, 5, 6}, InfoSet::kAscii10, 5},
    {{48, 144, 145, 146}, InfoSet::kAscii10, 0},
    {{10, 61, 62}, InfoSet::kBinary10, 0},
    {{11, 66}, InfoSet::kBinary, kSlowBinaryByteDelayMs},
    {{12, 13, 56, 60, 65, 67, 68, 69, 72, 84}, InfoSet::kBinaryParam, kBinaryByteDelayMs},
    {{63}, InfoSet::kBinary, kBinaryByteDelayMs},
    {{49}, InfoSet::kAscii50, 0},
    {{53}, InfoSet::kAscii40, 0},
    {{57}, InfoSet::kPlain10, 0},
    {{58}, InfoSet::kBinary58, 0},
    {{71}, InfoSet::kBinary71, 0},
    {{75, 77, 79, 83}, InfoSet::kBinary75, 0},
    {{81, 82}, InfoSet::kBinary81, 0},
}};

char BlockLetter(LoggerBlock block) {
    switch (block) {
        case LoggerBlock::kTelephone: return 'T';
        case LoggerBlock::kLevel: return 'R';
        case LoggerBlock::kAlarmTable: return 'O';
        case LoggerBlock::kExceedance: return 'A';
        case LoggerBlock::kComment: return 'C';
        case LoggerBlock::kDifferential: return 'd';
        case LoggerBlock::kMinMax: return 'M';
        case LoggerBlock::kOccurrence: return 'P';
        case LoggerBlock::kProfile: return 'p';
    }
    return 0;
}

// The channel reads: only the two ASCII sets carry them, except the binary profile.
std::optional<LoggerCommand> ChannelRequest(LoggerBlock block, int type, int channel,
                                            std::span<const std::uint8_t> image, const EncoderContext& ctx) {
    const char letter = BlockLetter(block);
    if (In(kAscii10Types, type)) return EncodeAsciiCommand10(letter, channel, {}, kAscii10Standard, ctx);
    if (In(kAscii20Types, type)) return EncodeAsciiCommand20(letter, channel, {}, ctx);
    if (block != LoggerBlock::kProfile || !LoggerUsesBinaryProtocol(type, image)) return std::nullopt;
    // The mask has one bit a channel: a channel it cannot name is not asked for.
    if (channel < 1 || channel > kMaskChannels) return std::nullopt;
    const std::array<std::uint8_t, 1> mask = {static_cast<std::uint8_t>(1u << (channel - 1))};
    return EncodeBinaryCommand('P', mask, 0, kBinaryByteDelayMs, ctx);
}

}  // namespace

bool UsesAscii20(int type) {
    return In(kAscii20Types, type);
}

std::optional<LoggerCommand> EncodeBlockRequest(LoggerBlock block, int type, int channel,
                                                std::span<const std::uint8_t> image,
                                                const EncoderContext& ctx) {
    if (block == LoggerBlock::kMinMax || block == LoggerBlock::kOccurrence || block == LoggerBlock::kProfile)
        return ChannelRequest(block, type, channel, image, ctx);
    const char letter = BlockLetter(block);
    if (block == LoggerBlock::kDifferential) {
        if (!In(kFlaggedTypes, type) || !LoggerUsesBinaryProtocol(type, image) ||
            !LoggerSupportsDifferentialBlock(type, image))
            return std::nullopt;
        return EncodeBinaryCommand(letter, {}, 0, kBinaryByteDelayMs, ctx);
    }
    if (block == LoggerBlock::kComment && type == kBinaryCommentType)
        return EncodeBinaryCommand71(letter, ctx);
    if (In(kAscii20Types, type)) {
        // The "20" set has no comment block.
        if (block == LoggerBlock::kComment) return std::nullopt;
        return EncodeAsciiCommand20(letter, 0, {}, ctx);
    }
    if (In(kFlaggedTypes, type) && LoggerUsesBinaryProtocol(type, image))
        return EncodeBinaryCommand(letter, {}, 0, kBinaryByteDelayMs, ctx);
    if (In(kFlaggedTypes, type) || In(kAscii10Types, type))
        return EncodeAsciiCommand10(letter, 0, {}, kAscii10Standard, ctx);
    return std::nullopt;
}

std::optional<LoggerCommand> EncodeInfoRequest(int type, std::span<const std::uint8_t> image,
                                               std::int32_t preDelayMs, bool param,
                                               const EncoderContext& ctx) {
    if (type <= 0) return std::nullopt;
    const auto row = std::find_if(kInfoRows.begin(), kInfoRows.end(), [type](const InfoRow& r) {
        return std::find(r.types.begin(), r.types.end(), type) != r.types.end();
    });
    if (row == kInfoRows.end()) return std::nullopt;
    switch (row->set) {
        case InfoSet::kAscii10: return EncodeAsciiCommand10('H', 0, {}, row->arg ? row->arg : type, ctx);
        case InfoSet::kAscii20: return EncodeAsciiCommand20('H', 0, {}, ctx);
        case InfoSet::kAscii50: return EncodeAsciiCommand50('h', image, preDelayMs, ctx);
        case InfoSet::kAscii40: return EncodeAsciiCommand40('h', image, preDelayMs, ctx);
        case InfoSet::kPlain10: return EncodePlainCommand10('H', image, ctx);
        case InfoSet::kBinary: return EncodeBinaryCommand('H', {}, 0, row->arg, ctx);
        case InfoSet::kBinaryParam: return EncodeBinaryCommand('H', {}, param ? 1 : 0, row->arg, ctx);
        case InfoSet::kBinary10: return EncodeBinaryCommand10('H', image, ctx);
        case InfoSet::kBinary58: return EncodeBinaryCommand58('H', ctx);
        case InfoSet::kBinary71: return EncodeBinaryCommand71('H', ctx);
        case InfoSet::kBinary75: return EncodeBinaryCommand75('h', type, ctx);
        case InfoSet::kBinary81: return EncodeBinaryCommand81('h', ctx);
    }
    return std::nullopt;
}

std::optional<LoggerCommand> EncodeSettingsWrite(int type, std::span<const std::uint8_t> data,
                                                 const EncoderContext& ctx) {
    if (UsesAscii20(type)) return EncodeAsciiCommand20('Z', 0, data, ctx);
    return EncodeAsciiCommand10('Z', 0, data, kAscii10Standard, ctx);
}

std::optional<LoggerCommand> EncodeUploadEnd(int type, const EncoderContext& ctx) {
    if (UsesAscii20(type)) return EncodeAsciiCommand20('c', 0, {}, ctx);
    return EncodeAsciiCommand10('C', 0, {}, kAscii10Standard, ctx);
}

std::optional<LoggerCommand> EncodeBlockWrite(std::span<const std::uint8_t> frame,
                                              const EncoderContext& ctx) {
    return EncodeBinaryCommand('W', frame, 0, kBinaryByteDelayMs, ctx);
}
