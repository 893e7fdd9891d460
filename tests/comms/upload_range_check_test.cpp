// The range check that runs before an upload sends anything: which value of which step stops
// the upload, and which values are not looked at because they are not sent.
#include "comms/upload_range_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "comms/upload_steps.h"
#include "logger/alarm_config.h"

namespace {

using Steps = std::vector<std::int32_t>;

// A logger type whose values convert unscaled: a value fits when it lies in -32768..32767.
constexpr int kUnscaledType = 12;
constexpr float kTooHigh = 40000.0f;

UploadRangeScope Scope(int levels, int entries, int profiles, int choice = 0, bool differential = false) {
    UploadRangeScope s;
    s.channelCount = 2;
    s.options.levels = levels;
    s.options.alarmEntries = entries;
    s.options.profiles = profiles;
    s.options.profileChoice = choice;
    s.differentialLevels = differential;
    return s;
}

Steps QuarterHourSteps(int channel) {
    Steps s;
    for (int d = 1; d <= 7; ++d) s.push_back(QuarterHourStep(channel, d));
    return s;
}

TEST(UploadRangeCheck, FirstValueThatDoesNotFit) {
    struct Case {
        std::string legend;
        Steps steps;
        int from;
        UploadRangeScope scope;
        std::function<void(CAlarmConfig&)> spoil;
        std::optional<UploadRangeError> expected;
    };
    const Steps modemEnd = {STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF, STEP_END};
    const auto with = [&](Steps s) {
        s.insert(s.begin(), STEP_UPLOAD_INFO);
        s.insert(s.end(), modemEnd.begin(), modemEnd.end());
        return s;
    };
    Steps quarterHour = QuarterHourSteps(0);
    const Steps ch2 = QuarterHourSteps(1);
    quarterHour.insert(quarterHour.end(), ch2.begin(), ch2.end());

    const std::vector<Case> cases = {
        {"everything fits", with({STEP_UPLOAD_LEVELS, STEP_UPLOAD_BINARY_SETTINGS, 159}), 1,
         Scope(1, 1, 1, 0, true), [](CAlarmConfig&) {}, std::nullopt},
        {"the first of two levels that do not fit", with({STEP_UPLOAD_LEVELS}), 1, Scope(1, 0, 0),
         [](CAlarmConfig& c) {
             c.GetAlarmLevels(0)->minimumNight = kTooHigh;
             c.GetAlarmLevels(1)->lower = -50000.0f;
         },
         UploadRangeError{STEP_UPLOAD_LEVELS, 0, 0, kTooHigh}},
        {"a channel beyond the logger's count is not sent", with({STEP_UPLOAD_LEVELS}), 1, Scope(1, 0, 0),
         [](CAlarmConfig& c) { c.GetAlarmLevels(2)->upper = kTooHigh; }, std::nullopt},
        {"a quarter-hour value names its own day type", with(quarterHour), 1, Scope(0, 0, 1),
         [](CAlarmConfig& c) { c.GetQuarterHourProfilesRaw(1)->Curve(4)[10] = -kTooHigh; },
         UploadRangeError{QuarterHourStep(1, 1), 1, 5, -kTooHigh}},
        {"the binary settings frame checks the rates of change", with({STEP_UPLOAD_BINARY_SETTINGS}), 1,
         Scope(1, 0, 0), [](CAlarmConfig& c) { *c.GetRateOfChange(1) = 1e6f; },
         UploadRangeError{STEP_UPLOAD_BINARY_SETTINGS, 1, 0, 1e6f}},
        {"the binary settings frame checks the differential levels", with({STEP_UPLOAD_BINARY_SETTINGS}), 1,
         Scope(0, 1, 0, 0, true),
         [](CAlarmConfig& c) {
             c.SetAlarmChannel(3, 1, CAlarmConfig::kNarrowMode);
             *c.GetDifferentialLevel(3) = 70000.0f;
         },
         UploadRangeError{STEP_UPLOAD_BINARY_SETTINGS, 1, 0, 70000.0f}},
        {"differential levels are not sent without the narrow channel field",
         with({STEP_UPLOAD_BINARY_SETTINGS}), 1, Scope(0, 1, 0, 0, false),
         [](CAlarmConfig& c) { *c.GetDifferentialLevel(3) = 70000.0f; }, std::nullopt},
        {"levels that are not chosen are not sent", with({STEP_UPLOAD_BINARY_SETTINGS}), 1, Scope(0, 1, 0),
         [](CAlarmConfig& c) { c.GetAlarmLevels(0)->upper = kTooHigh; }, std::nullopt},
        {"a profile value of a chosen channel stops the profile frames", with({159, 160}), 1, Scope(0, 0, 1),
         [](CAlarmConfig& c) { c.GetHourlyProfilesRaw(1)->values[30] = kTooHigh; },
         UploadRangeError{159, 1, 0, kTooHigh}},
        {"a profile value of a channel not chosen", with({159}), 1, Scope(0, 0, 1, 2),
         [](CAlarmConfig& c) { c.GetHourlyProfilesRaw(1)->values[30] = kTooHigh; }, std::nullopt},
        {"steps before the current one and after the end are not checked",
         {STEP_UPLOAD_LEVELS, STEP_UPLOAD_INFO, STEP_UPLOAD_SHORT_COMMENT, STEP_END, STEP_UPLOAD_LEVELS},
         1,
         Scope(1, 0, 0),
         [](CAlarmConfig& c) { c.GetAlarmLevels(0)->upper = kTooHigh; },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CAlarmConfig config;
        config.ApplyLoggerType(kUnscaledType, 0);
        c.spoil(config);
        const std::optional<UploadRangeError> got = CheckUploadRanges(config, c.steps, c.from, c.scope);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->step, c.expected->step);
        EXPECT_EQ(got->channel, c.expected->channel);
        EXPECT_EQ(got->dayType, c.expected->dayType);
        EXPECT_EQ(got->value, c.expected->value);
    }
}

}  // namespace
