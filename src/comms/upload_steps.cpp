/*
 * Decides, from a logger type and the upload options, which session steps a serial or memory
 * upload runs and in what order. Type membership is looked up in small constant tables.
 * UploadSessionSteps puts every write first and the check steps after them, in one order for the
 * binary protocol and another for the ASCII commands. MemoryUploadSessionSteps gives either
 * nothing or one fixed list. WritesAhead and PassOverSessionSteps both walk forward from a
 * position and stop at the first code below STEP_SESSION_FIRST that is not STEP_PASSED_OVER, so
 * the closing steps behind the session are left as they are.
 */
#include "comms/upload_steps.h"

#include <algorithm>
#include <array>

namespace {

// A linear search over a short byte table, so the tables need no order. The table bytes are
// compared as ints, so a type below 0 or above 255 never matches.
struct TypeSet {
    std::span<const std::uint8_t> types;
    bool Has(int type) const { return std::find(types.begin(), types.end(), type) != types.end(); }
};

constexpr std::uint8_t kTenTypes[] = {1, 2, 10, 51, 52, 56, 60, 61, 62, 63, 65, 79, 81, 82, 83, 84};
constexpr std::uint8_t kTwentyTypes[] = {3, 50};
constexpr std::uint8_t kNarrowTelephoneTypes[] = {1, 2, 3, 50, 51, 52};
constexpr std::uint8_t kWideTelephoneTypes[] = {10, 56, 60, 61, 62, 63, 65, 79, 81, 82, 83, 84};
constexpr std::uint8_t kQuarterHourTypes[] = {1, 2, 3, 50, 51, 52};
constexpr std::uint8_t kLongCommentTypes[] = {1,  2,  10, 13, 51, 52, 56, 60, 61, 62, 63,
                                              65, 67, 68, 69, 72, 79, 81, 82, 83, 84};
// The type that reads its comment before the upload.
constexpr int kCommentReadType = 1;
// The profile family whose profiles go as quarter-hour blocks.
constexpr int kQuarterHourFamily = 1;
// Profile choices: 0 and 1 choose every channel, a choice from 2 one channel.
constexpr int kFirstChannelChoice = 2;

}  // namespace

// Each table is tested in turn, and a type in neither answers kNone; the two tables shown share no
// type.
UploadCommandSet UploadCommandSetOf(int loggerType) {
    if (TypeSet{kTenTypes}.Has(loggerType)) return UploadCommandSet::kTen;
    if (TypeSet{kTwentyTypes}.Has(loggerType)) return UploadCommandSet::kTwenty;
    return UploadCommandSet::kNone;
}

UploadTelephoneLayout UploadTelephoneLayoutOf(int loggerType) {
    if (TypeSet{kNarrowTelephoneTypes}.Has(loggerType)) return UploadTelephoneLayout::kNarrow;
    if (TypeSet{kWideTelephoneTypes}.Has(loggerType)) return UploadTelephoneLayout::kWide;
    return UploadTelephoneLayout::kNone;
}

bool TakesQuarterHourBlocks(int loggerType) {
    return TypeSet{kQuarterHourTypes}.Has(loggerType);
}

bool TakesLongComment(int loggerType) {
    return TypeSet{kLongCommentTypes}.Has(loggerType);
}

// Under the binary protocol every type answers true. Otherwise both tests must pass: type 13 is in
// the long-comment table but in neither command set, so it answers false.
bool UploadSendsLongComment(int loggerType, bool binaryProtocol) {
    if (binaryProtocol) return true;
    return TakesLongComment(loggerType) && UploadCommandSetOf(loggerType) != UploadCommandSet::kNone;
}

// Profiles are left out, so options that choose only profiles write no settings.
bool WritesSettings(const UploadOptions& o) {
    return o.comments != 0 || o.telephones != 0 || o.levels != 0 || o.alarmEntries != 0;
}

// A choice of 5 gives channel 3 alone. Choices 0 and 1 give 0 to channelCount - 1, and no channel
// for a count of 0 or below.
std::vector<int> SelectedProfileChannels(const UploadOptions& options, int channelCount) {
    std::vector<int> channels;
    if (options.profileChoice >= kFirstChannelChoice) {
        channels.push_back(options.profileChoice - kFirstChannelChoice);
        return channels;
    }
    for (int c = 0; c < channelCount; ++c) channels.push_back(c);
    return channels;
}

std::vector<std::int32_t> UploadSessionSteps(const UploadPlan& plan) {
    const UploadOptions& o = plan.options;
    // Every serial list starts with the information read, even when the options choose nothing.
    std::vector<std::int32_t> steps{STEP_UPLOAD_INFO};
    if (plan.binaryProtocol) {
        if (WritesSettings(o)) steps.push_back(STEP_UPLOAD_BINARY_SETTINGS);
        // Frames round up: 9 packets at 4 per frame give (9 + 3) / 4 = 3 frames, the steps 159,
        // 160 and 161.
        const int frames =
            o.profiles != 0 ? (plan.profilePackets + kPacketsPerFrame - 1) / kPacketsPerFrame : 0;
        for (int k = 0; k < frames; ++k) steps.push_back(STEP_UPLOAD_BINARY_PROFILES + k);
        if (o.telephones != 0) steps.push_back(STEP_CHECK_TELEPHONES);
        if (o.levels != 0) steps.push_back(STEP_CHECK_LEVELS);
        if (o.comments != 0) steps.push_back(STEP_CHECK_COMMENTS);
        // Under the binary protocol the alarm entries get two checks: the entry table and the
        // differential block.
        if (o.alarmEntries != 0) {
            steps.push_back(STEP_CHECK_ENTRIES);
            steps.push_back(STEP_CHECK_DIFFERENTIALS);
        }
        // Profile checks follow only when frames went out, and only for channels below the 16 that
        // the codes 196 to 211 name; a channel above gets no check step.
        if (frames > 0)
            for (const int c : SelectedProfileChannels(o, plan.channelCount))
                if (c < kCheckedProfileChannels) steps.push_back(ProfileCheckStep(c));
        return steps;
    }
    if (plan.loggerType == kCommentReadType) steps.push_back(STEP_UPLOAD_READ_COMMENT);
    if (o.telephones != 0) {
        steps.push_back(STEP_UPLOAD_TELEPHONES_1);
        steps.push_back(STEP_UPLOAD_TELEPHONES_2);
    }
    if (o.levels != 0) steps.push_back(STEP_UPLOAD_LEVELS);
    if (o.comments != 0) {
        steps.push_back(STEP_UPLOAD_SHORT_COMMENT);
        if (TakesLongComment(plan.loggerType)) steps.push_back(STEP_UPLOAD_LONG_COMMENT);
    }
    // The entry block goes out twice, first with every entry off, then with its enabled bits.
    if (o.alarmEntries != 0) {
        steps.push_back(STEP_UPLOAD_ENTRIES_OFF);
        steps.push_back(STEP_UPLOAD_ENTRIES);
    }
    // Each selected channel gets seven day-type steps: channel 2, day type 3 is 45 + 7 * 2 + 3 - 1
    // = 61. Only channels below kQuarterHourChannels get a profile check, and the exceedance block
    // goes out after all the quarter-hour steps.
    const bool quarterHours = o.profiles != 0 && plan.profileFamily == kQuarterHourFamily;
    std::vector<int> profileChannels;
    if (quarterHours) {
        for (const int c : SelectedProfileChannels(o, plan.channelCount)) {
            for (int d = 1; d <= kDayTypesPerChannel; ++d) steps.push_back(QuarterHourStep(c, d));
            if (c < kQuarterHourChannels) profileChannels.push_back(c);
        }
        steps.push_back(STEP_UPLOAD_EXCEEDANCES);
    }
    if (o.telephones != 0) steps.push_back(STEP_CHECK_TELEPHONES);
    // The exceedance settings stand in the level records.
    if (o.levels != 0 || quarterHours) steps.push_back(STEP_CHECK_LEVELS);
    // A logger that reads its comment first may have it written back with its serial number.
    if (o.comments != 0 || plan.loggerType == kCommentReadType) steps.push_back(STEP_CHECK_COMMENTS);
    if (o.alarmEntries != 0) steps.push_back(STEP_CHECK_ENTRIES);
    // The profile checks come last, in the order the channels were selected.
    for (const int c : profileChannels) steps.push_back(ProfileCheckStep(c));
    return steps;
}

// Either no step at all, or the alarm records, the twelve area halves 37 to 48, the two checks,
// then the setup flag and its check.
std::vector<std::int32_t> MemoryUploadSessionSteps(const UploadOptions& options) {
    std::vector<std::int32_t> steps;
    if (!WritesSettings(options)) return steps;
    for (std::int32_t code = STEP_MEMORY_ALARM_RECORDS; code <= STEP_MEMORY_AREA_LAST; ++code)
        steps.push_back(code);
    steps.insert(steps.end(), {STEP_MEMORY_CHECK_RECORDS, STEP_MEMORY_CHECK_AREAS, STEP_MEMORY_SETUP_FLAG,
                               STEP_MEMORY_CHECK_FLAG});
    return steps;
}

bool MemoryUploadWrites(const UploadOptions& options) {
    return options.levels != 0 || options.alarmEntries != 0;
}

// Only the steps behind `at` are looked at, so an `at` on the last index answers false. A
// passed-over code does not stop the scan.
bool WritesAhead(std::span<const std::int32_t> steps, int at, bool memory) {
    for (std::size_t i = static_cast<std::size_t>(at) + 1; i < steps.size(); ++i) {
        const std::int32_t code = steps[i];
        if (code < STEP_SESSION_FIRST && code != STEP_PASSED_OVER) break;
        if (memory ? IsMemoryWriteStep(code) : IsUploadWriteStep(code)) return true;
    }
    return false;
}

// A negative `from` starts at 0. A code already passed over is written again with the same value,
// so a second call leaves the list unchanged.
void PassOverSessionSteps(std::span<std::int32_t> steps, int from) {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < steps.size(); ++i) {
        if (steps[i] < STEP_SESSION_FIRST && steps[i] != STEP_PASSED_OVER) break;
        steps[i] = STEP_PASSED_OVER;
    }
}
