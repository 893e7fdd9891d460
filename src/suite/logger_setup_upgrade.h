// Older layouts of the logger database record (store versions 100 to 300) and the chain of
// steps that turns a record of any of them into the current layout 310.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "suite/logger_setup_record.h"

namespace logger_setup_upgrade {

inline constexpr int kNone = -1;

// Where the field groups of one layout lie (kNone when the layout lacks the group).
struct Layout {
    int version;
    int size;
    bool floatAt70;  // the value at 70 is a float32 (an int32 before layout 230)
    int value74;     // float32, default 1.0
    int telephone;   // char[31]
    int dialMode;
    int startTime;  // int32, the interval follows it
    int int32A;     // int32 groups
    int int32B;
    int int32Count;
    int flags[4];  // uint8 flag groups
    int flagCount;
    int pager;          // char[31]
    int channelBlocks;  // 90-byte channel blocks
    int channelCount;
    int names;  // 32-byte channel names
    int units;  // 38-byte units blocks
    int extra;  // per-channel blocks
    int extraSize;
    int polling;  // 40-byte polling group
    int blocks296;
    int texts41;
};

// clang-format off
inline constexpr Layout kLayouts[] = {
    // ver   size   f70    v74   tel  dial  start  intA intB cnt   flags                  n   pager  blk n   names units extra sz   poll  b296  t41
    {100, 844, false, kNone, 74, 105, kNone, kNone, kNone, 0, {kNone, kNone, kNone, kNone}, 0, kNone, 214, 7, kNone, kNone, kNone, 0, kNone, kNone, kNone},
    {120, 1810, false, kNone, 74, 105, 108, 120, 160, 10, {200, kNone, kNone, kNone}, 10, kNone, 210, 10, 1110, 1430, kNone, 0, kNone, kNone, kNone},
    {200, 1820, false, kNone, 74, 105, 108, 120, 160, 10, {200, kNone, kNone, kNone}, 10, kNone, 210, 10, 1110, 1430, kNone, 0, kNone, kNone, kNone},
    {210, 1840, false, kNone, 74, 105, 108, 120, 160, 10, {200, 210, 220, 230}, 10, kNone, 240, 10, 1140, 1460, kNone, 0, kNone, kNone, kNone},
    {220, 3180, false, kNone, 74, 105, 108, 120, 160, 10, {200, 210, 220, 230}, 10, kNone, 240, 10, 1140, 1460, 1840, 130, 3140, kNone, kNone},
    {230, 6144, true, 74, 78, 109, 112, 124, 164, 10, {204, 214, 224, 234}, 10, kNone, 244, 10, 1144, 1464, 1844, 130, 3144, 3184, kNone},
    {240, 6536, true, 74, 78, 109, 112, 124, 164, 10, {204, 214, 224, 234}, 10, 244, 276, 10, 1176, 1496, 1876, 166, 3536, 3576, kNone},
    {250, 6946, true, 74, 78, 109, 112, 124, 164, 10, {204, 214, 224, 234}, 10, 244, 276, 10, 1176, 1496, 1876, 166, 3536, 3576, 6536},
    {300, 10996, true, 74, 78, 109, 112, 124, 188, 16, {252, 268, 284, 300}, 16, 316, 348, 16, 1788, 2300, 2908, 166, 5564, 5604, 10340},
    {310, 12476, true, 74, 78, 109, 112, 124, 188, 16, {252, 268, 284, 300}, 16, 316, 348, 16, 1788, 2300, 2908, 166, 5564, 5604, 10340},
};
// clang-format on
inline constexpr std::size_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

// The layout of a store version, or null.
const Layout* FindLayout(int version);

// Writes the defaults of an older layout into a zero-filled buffer of its size.
void SetLayoutDefaults(const Layout& layout, std::span<std::uint8_t> buffer,
                       const LoggerSetupDefaults& defaults);

}  // namespace logger_setup_upgrade

// The record size of a store version: its layout's size, 12,476 for any other version.
int SetupRecordSizeForVersion(int version);
// A zero-filled buffer of that size.
std::vector<std::uint8_t> AllocSetupRecordForVersion(int version);

// Turns a record of an older store version into the current layout and fixes it up. Nothing
// happens for version 310; an unknown version gives the loaded defaults without the stored
// data. An old record shorter than its layout counts as zero-filled to its size.
void UpgradeLoggerSetup(std::span<const std::uint8_t> old, int version, LoggerSetupRecord& out,
                        const LoggerSetupDefaults& defaults);
