// The check that runs before an upload writes anything: every value that the session's steps
// would send is encoded as the logger's 16-bit raw value, step by step, and the first value that
// does not fit stops the upload before its first block.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "logger/session_records.h"

class CAlarmConfig;

// What the check needs besides the steps.
struct UploadRangeScope {
    int channelCount = 0;
    UploadOptions options{};
    // Binary-protocol loggers with the narrow channel field also get the differential levels.
    bool differentialLevels = false;
};

// The first value that does not fit: the step whose block refused it, the channel (from 0), the
// day type (1 to 7, quarter-hour steps) and the value in engineering units.
struct UploadRangeError {
    std::int32_t step = 0;
    int channel = 0;
    int dayType = 0;
    float value = 0.0f;
};

// Builds, without sending, the blocks of every step from `from` up to the first STEP_END: the
// level block, the quarter-hour blocks, the binary settings frame's levels and differential
// levels, and the binary profile packets. Nothing when every value fits.
std::optional<UploadRangeError> CheckUploadRanges(CAlarmConfig& config, std::span<const std::int32_t> steps,
                                                  int from, const UploadRangeScope& scope);
