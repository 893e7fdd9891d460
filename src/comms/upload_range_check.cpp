#include "comms/upload_range_check.h"

#include <cstring>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_steps.h"
#include "logger/alarm_config.h"

namespace {

// The day type (1 to 7) that holds the channel's first quarter-hour value equal to `value`, in the
// order the encoder walks them (point by point, each point through the days); 0 when none does.
int QuarterHourDayOf(CAlarmConfig& config, int channel, float value) {
    const QuarterHourProfiles* p = config.GetQuarterHourProfilesRaw(channel);
    if (!p) return 0;
    for (int point = 0; point < QuarterHourProfiles::kPoints; ++point)
        for (int d = 0; d < kDayTypes; ++d)
            if (std::memcmp(&p->values[static_cast<std::size_t>(d * QuarterHourProfiles::kPoints + point)],
                            &value, sizeof value) == 0)
                return d + 1;
    return 0;
}

// Whether the blocks of one step fit; `error` names the first value that does not.
bool StepFits(CAlarmConfig& config, std::int32_t code, const UploadRangeScope& scope, bool& profilesChecked,
              UploadRangeError& error) {
    SettingsBytes scratch;
    bool fits = true;
    if (code == STEP_UPLOAD_LEVELS) {
        fits = BuildLevelBlock(config, scope.channelCount, scratch) >= 0;
    } else if (IsQuarterHourStep(code)) {
        fits = BuildQuarterHourBlock(config, QuarterHourChannel(code) + 1, QuarterHourDayType(code),
                                     scratch) >= 0;
    } else if (code == STEP_UPLOAD_BINARY_SETTINGS) {
        // The settings frame carries the levels (with the rates of change) and, for the narrow
        // channel field, the differential levels: each must fit like any other block.
        if (scope.options.levels != 0) fits = BuildLevelBlock(config, scope.channelCount, scratch) >= 0;
        if (fits && scope.options.alarmEntries != 0 && scope.differentialLevels) {
            config.ResetRangeCheck();
            fits = AppendDifferentialRecords(config, scratch) >= 0;
        }
    } else if (IsBinaryProfileStep(code)) {
        // Every frame draws on the same packets: one look at them covers all the frames.
        if (profilesChecked) return true;
        profilesChecked = true;
        std::vector<ProfilePacket> packets;
        fits = CollectProfilePackets(config, SelectedProfileChannels(scope.options, scope.channelCount),
                                     packets) >= 0;
    } else {
        return true;
    }
    if (fits && config.RangeCheckPassed()) return true;
    error.step = code;
    error.channel = config.RangeFailedChannel();
    error.value = config.RangeFailedValue();
    error.dayType = IsQuarterHourStep(code) ? QuarterHourDayOf(config, error.channel, error.value) : 0;
    if (error.dayType == 0 && IsQuarterHourStep(code)) error.dayType = QuarterHourDayType(code);
    return false;
}

}  // namespace

std::optional<UploadRangeError> CheckUploadRanges(CAlarmConfig& config, std::span<const std::int32_t> steps,
                                                  int from, const UploadRangeScope& scope) {
    bool profilesChecked = false;
    for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < steps.size(); ++i) {
        if (steps[i] == STEP_END) break;
        UploadRangeError error;
        if (!StepFits(config, steps[i], scope, profilesChecked, error)) return error;
    }
    return std::nullopt;
}
