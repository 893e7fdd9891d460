// The step lists of the two upload sessions as pure functions: which session steps an upload
// runs for a logger type and a choice of what to write, which command set a type's blocks go
// out in, and how a failed range check passes over the rest of the session. After its writes
// every upload reads back what it wrote: a reply that only acknowledges a write does not say
// which request it answers, so a write counts as done only once the logger holds it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "comms/comms_steps.h"
#include "logger/session_records.h"

// Session step codes of the serial upload.
enum UploadStep : std::int32_t {
    STEP_UPLOAD_INFO = 36,           // read the information block
    STEP_UPLOAD_TELEPHONES_1 = 37,   // telephone block, slots 1 to 8
    STEP_UPLOAD_TELEPHONES_2 = 38,   // telephone block, slots 9 to 16
    STEP_UPLOAD_LEVELS = 39,         // level block
    STEP_UPLOAD_SHORT_COMMENT = 40,  // short comment block
    STEP_UPLOAD_LONG_COMMENT = 41,   // long comment block
    STEP_UPLOAD_EXCEEDANCES = 42,    // exceedance block
    STEP_UPLOAD_ENTRIES_OFF = 43,    // alarm entry block, every entry off
    STEP_UPLOAD_ENTRIES = 44,        // alarm entry block with the enabled bits
    STEP_UPLOAD_QUARTER_HOUR = 45,   // 45 + 7 * channel + day type - 1: quarter-hour block
    STEP_UPLOAD_QUARTER_HOUR_LAST = 114,
    STEP_UPLOAD_READ_COMMENT = 157,  // read of the logger's comment (type 1)
    STEP_UPLOAD_BINARY_SETTINGS = 158,
    STEP_UPLOAD_BINARY_PROFILES = 159,  // 159 + k: binary frame of profile packets 4k to 4k + 3
    STEP_UPLOAD_BINARY_PROFILES_LAST = 190,
    // The checks: each reads back one part of what the writes before it sent, and sends again
    // the writes that the logger does not hold.
    STEP_CHECK_TELEPHONES = 191,
    STEP_CHECK_LEVELS = 192,  // the levels, the rates of change and the exceedance settings
    STEP_CHECK_COMMENTS = 193,
    STEP_CHECK_ENTRIES = 194,
    STEP_CHECK_DIFFERENTIALS = 195,
    STEP_CHECK_PROFILES = 196,  // 196 + channel (from 0): the profiles of one channel
    STEP_CHECK_PROFILES_LAST = 211,
};

// Session step codes of the memory upload (types 14 and 15).
enum MemoryUploadStep : std::int32_t {
    STEP_MEMORY_ALARM_RECORDS = 36,
    STEP_MEMORY_AREA_FIRST = 37,  // 37 + 2e and 38 + 2e: the two halves of entry e's area
    STEP_MEMORY_AREA_LAST = 48,
    STEP_MEMORY_SETUP_FLAG = 49,
    // The checks of the alarm records and of the eight-point areas run before the setup flag,
    // which tells the logger to take its new settings; the flag is then checked on its own.
    STEP_MEMORY_CHECK_RECORDS = 212,
    STEP_MEMORY_CHECK_AREAS = 213,
    STEP_MEMORY_CHECK_FLAG = 214,
};

inline constexpr int kQuarterHourChannels = 10;  // the codes 45 to 114 name channels 1 to 10
inline constexpr int kCheckedProfileChannels = STEP_CHECK_PROFILES_LAST - STEP_CHECK_PROFILES + 1;
inline constexpr int kDayTypesPerChannel = 7;
inline constexpr int kPacketsPerFrame = 4;
inline constexpr int kMemoryAlarmEntries = 6;
// How often a step of an upload runs again: after a time-out or a refusal of the memory
// upload's request, and after a check found that the logger does not hold what was written.
inline constexpr int kUploadRepeatLimit = 2;

// How a type's blocks are sent over the ASCII commands.
enum class UploadCommandSet { kNone, kTen, kTwenty };
UploadCommandSet UploadCommandSetOf(int loggerType);

// Layout of the telephone block over the serial link.
enum class UploadTelephoneLayout { kNone, kNarrow, kWide };
UploadTelephoneLayout UploadTelephoneLayoutOf(int loggerType);

// Types whose quarter-hour and exceedance blocks an upload sends.
bool TakesQuarterHourBlocks(int loggerType);
// Types that get the long comment behind the short one.
bool TakesLongComment(int loggerType);
// Whether a serial upload writes the long comment into a logger of this type: the binary
// settings frame carries it for every type; over the ASCII commands only a type that gets the
// long comment step and has a command set to send it in. The memory upload (types 14 and 15)
// writes no comment.
bool UploadSendsLongComment(int loggerType, bool binaryProtocol);

// Whether the options choose anything that the settings steps write (everything but profiles).
bool WritesSettings(const UploadOptions& options);

// The channels (from 0) whose profiles an upload sends: every channel below channelCount for
// profile choice 0 or 1, the channel choice - 2 alone for a choice from 2.
std::vector<int> SelectedProfileChannels(const UploadOptions& options, int channelCount);

// What decides the session steps of a serial upload.
struct UploadPlan {
    int loggerType = 0;
    bool binaryProtocol = false;
    UploadOptions options{};
    int channelCount = 0;
    int profileFamily = 0;
    // Profile packets to send (binary protocol); each frame carries four.
    int profilePackets = 0;
};

// The session steps of a serial upload, from STEP_UPLOAD_INFO on: the writes, then a check of
// each part they may write.
std::vector<std::int32_t> UploadSessionSteps(const UploadPlan& plan);

// The session steps of a memory upload when the options choose anything but profiles (else
// none): the alarm records and the twelve area halves, their checks, then the setup flag and its
// check.
std::vector<std::int32_t> MemoryUploadSessionSteps(const UploadOptions& options);
// Whether a memory upload with these options writes anything (levels or alarm entries).
bool MemoryUploadWrites(const UploadOptions& options);

// Whether a write step of the session lies behind the step at `at`, before the closing steps
// (writes of the memory upload when `memory`, else of the serial upload).
bool WritesAhead(std::span<const std::int32_t> steps, int at, bool memory);

// Passes over the rest of the session from `from`: every code from STEP_SESSION_FIRST up, and
// STEP_PASSED_OVER, becomes STEP_PASSED_OVER up to the first other code (a closing step).
void PassOverSessionSteps(std::span<std::int32_t> steps, int from);

// Quarter-hour step of a channel (from 0) and day type (1 to 7), and back.
inline constexpr std::int32_t QuarterHourStep(int channel, int dayType) {
    return STEP_UPLOAD_QUARTER_HOUR + kDayTypesPerChannel * channel + dayType - 1;
}
inline constexpr bool IsQuarterHourStep(std::int32_t code) {
    return code >= STEP_UPLOAD_QUARTER_HOUR && code <= STEP_UPLOAD_QUARTER_HOUR_LAST;
}
inline constexpr int QuarterHourChannel(std::int32_t code) {
    return (code - STEP_UPLOAD_QUARTER_HOUR) / kDayTypesPerChannel;
}
inline constexpr int QuarterHourDayType(std::int32_t code) {
    return (code - STEP_UPLOAD_QUARTER_HOUR) % kDayTypesPerChannel + 1;
}
inline constexpr bool IsBinaryProfileStep(std::int32_t code) {
    return code >= STEP_UPLOAD_BINARY_PROFILES && code <= STEP_UPLOAD_BINARY_PROFILES_LAST;
}
// Whether a step of the serial upload writes to the logger (its reads and checks do not).
inline constexpr bool IsUploadWriteStep(std::int32_t code) {
    return (code >= STEP_UPLOAD_TELEPHONES_1 && code <= STEP_UPLOAD_QUARTER_HOUR_LAST) ||
           (code >= STEP_UPLOAD_BINARY_SETTINGS && code <= STEP_UPLOAD_BINARY_PROFILES_LAST);
}
// Whether a step of the memory upload writes to the logger.
inline constexpr bool IsMemoryWriteStep(std::int32_t code) {
    return code >= STEP_MEMORY_ALARM_RECORDS && code <= STEP_MEMORY_SETUP_FLAG;
}
inline constexpr bool IsCheckStep(std::int32_t code) {
    return code >= STEP_CHECK_TELEPHONES && code <= STEP_CHECK_PROFILES_LAST;
}
inline constexpr bool IsMemoryCheckStep(std::int32_t code) {
    return code >= STEP_MEMORY_CHECK_RECORDS && code <= STEP_MEMORY_CHECK_FLAG;
}
// The check of a channel's (from 0) profiles, and back.
inline constexpr std::int32_t ProfileCheckStep(int channel) {
    return STEP_CHECK_PROFILES + channel;
}
inline constexpr int ProfileCheckChannel(std::int32_t code) {
    return code - STEP_CHECK_PROFILES;
}
