/*
 * Answers two lookups from constant tables: the link kind of a connection type, and the channel
 * count of a logger type.
 */
#include "comms/comms_steps.h"

#include <algorithm>

namespace {

// Link kinds of the connection types that have their own.
constexpr std::uint8_t kLinkKindModem = 0;
constexpr std::uint8_t kLinkKindCable = 1;
constexpr std::uint8_t kLinkKindPad = 8;
constexpr std::uint8_t kLinkKindType5 = 17;

struct ChannelCountRow {
    int channels;
    std::array<std::uint8_t, 12> types;
    std::size_t count;
};

// Only the first `count` entries of each row are searched, since the unused slots are zero. For
// example, type 12 is found in the fourth row and gives 4.
constexpr ChannelCountRow kChannelCounts[] = {
    {7, {3, 50}, 2},       {1, {4, 5, 6, 48, 53, 71}, 6},
    {16, {10, 61, 62}, 3}, {4, {12, 13, 14, 15, 56, 60, 65, 68, 79, 81, 82, 83}, 12},
    {4, {84}, 1},
};
constexpr int kDefaultChannels = 2;

}  // namespace

std::uint8_t LinkKindOfConnection(std::uint8_t connectionType) {
    switch (connectionType) {
        case kCommsTelephone: return kLinkKindModem;
        case kCommsPad: return kLinkKindPad;
        case kCommsModem: return kLinkKindType5;
        // Every other connection type, including unknown ones, runs as a cable link.
        default: return kLinkKindCable;
    }
}

int LoggerTypeChannelCount(std::uint8_t loggerType) {
    for (const ChannelCountRow& row : kChannelCounts) {
        const auto end = row.types.begin() + static_cast<std::ptrdiff_t>(row.count);
        if (std::find(row.types.begin(), end, loggerType) != end) return row.channels;
    }
    // A type in no row counts as 2 channels.
    return kDefaultChannels;
}
