// The parts an editor changed, against the configuration as it opened, and those the upload
// options leave out: each kind of edit counts for its own part only, what the pages do when
// they merely show a part is no edit, and the options leave out exactly what their boxes and
// the profile choice do not send.
#include "editor/edited_parts.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"

namespace {

using editor::ConfigPart;
using editor::EditedParts;
using editor::LeftOutPart;

// The expected result for each case, in the order of EditedParts' fields. profileChannels lists
// the zero-based channels whose curves changed.
struct Found {
    bool telephones, levels, comments, alarmEntries;
    std::vector<int> profileChannels;
};

TEST(EditedPartsTest, EachEditCountsForItsOwnPartOnly) {
    using Edit = std::function<void(CAlarmConfig&)>;
    struct Case {
        const char* legend;
        int type;
        Edit edit;
        Found found;
    };
    // Each case edits a copy of the opened configuration. It expects exactly the edited part, or
    // nothing when the edit leaves the data equal or touches what the logger type does not use.
    const Case cases[] = {
        {"a telephone number",
         56,
         [](CAlarmConfig& m) { m.SetTelephoneNumber(15, "01632"); },
         {true, false, false, false, {}}},
        {"an empty slot written in its other form",
         56,
         [](CAlarmConfig& m) { m.SetTelephoneNumber(4, ""); },
         {false, false, false, false, {}}},
        {"a minimum-night level",
         56,
         [](CAlarmConfig& m) { m.GetAlarmLevels(15)->minimumNight = 2; },
         {false, true, false, false, {}}},
        {"a differential level",
         56,
         [](CAlarmConfig& m) { *m.GetDifferentialLevel(9) = 0.25f; },
         {false, true, false, false, {}}},
        {"the long comment",
         56,
         [](CAlarmConfig& m) { m.SetLongCommentText("Pump 2"); },
         {false, false, true, false, {}}},
        {"an entry's telephone slot",
         56,
         [](CAlarmConfig& m) { m.SetAlarmTelephone(15, 3); },
         {false, false, false, true, {}}},
        {"a six-alarm logger's entry read by the list",
         14,
         [](CAlarmConfig& m) { m.GetAlarmTelephone(2); },
         {false, false, false, false, {}}},
        {"hourly curves of channels 1 and 4",
         56,
         [](CAlarmConfig& m) {
             // The expected {0, 3} shows that the second argument picks the channel. Two edits on
             // different channels give two entries in ascending order.
             m.SetHourlyProfileValue(6, 0, 1, 23, 9.0f);
             m.SetHourlyProfileValue(0, 3, 0, 0, 1.0f);
         },
         {false, false, false, false, {0, 3}}},
        {"eight-point curves of an hourly logger: not its family",
         56,
         [](CAlarmConfig& m) { m.SetEightPointProfileValue(0, 1, 0, 0, 5.0f); },
         {false, false, false, false, {}}},
        {"an eight-point curve",
         14,
         [](CAlarmConfig& m) { m.SetEightPointProfileValue(3, 2, 1, 7, 5.0f); },
         {false, false, false, false, {2}}},
        {"a quarter-hour exceedance setting",
         52,
         [](CAlarmConfig& m) { m.SetUpperExceedance(5, 40); },
         {false, false, false, false, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CAlarmConfig opened;
        // The type is applied before the reset, so the reset fills that type's defaults.
        opened.ApplyLoggerType(c.type, 0);
        opened.ResetConfiguration();
        // A six-alarm logger's entry as another type's editor left it.
        opened.GetAlarmEntry(2)->bytes[1] = 0x56;
        CAlarmConfig now;
        now.CopyFrom(opened);
        c.edit(now);
        // The edited model goes first and the opened one second. Swapping them would not change
        // the flags, but the argument order is the function's own.
        const EditedParts e = editor::FindEditedParts(now, opened);
        EXPECT_EQ(e.telephones, c.found.telephones);
        EXPECT_EQ(e.levels, c.found.levels);
        EXPECT_EQ(e.comments, c.found.comments);
        EXPECT_EQ(e.alarmEntries, c.found.alarmEntries);
        EXPECT_EQ(e.profileChannels, c.found.profileChannels);
    }
}

TEST(EditedPartsTest, TheOptionsLeaveOutWhatTheirBoxesAndProfileChoiceDoNotSend) {
    // Both sets include channel 2's curves; the full set also has channel 0 and every other part.
    const EditedParts all{true, true, true, true, {0, 2}};
    const EditedParts profilesOnly{false, false, false, false, {2}};
    // A single value sets all four level-related boxes, as the dialog's OK copies levels into the
    // other three.
    const auto options = [](int levels, int profiles, int choice) {
        UploadOptions o;
        o.levels = o.telephones = o.comments = o.alarmEntries = levels;
        o.profiles = profiles;
        o.profileChoice = choice;
        return o;
    };
    // An entry that names only its part stands for a box left unticked.
    const LeftOutPart telephones{ConfigPart::Telephones}, levels{ConfigPart::Levels},
        comments{ConfigPart::Comments}, entries{ConfigPart::AlarmEntries};
    struct Case {
        const char* legend;
        EditedParts edited;
        UploadOptions options;
        int type, family;
        std::vector<LeftOutPart> leftOut;
    };
    // Profile choice 4 picks channel index 2, so edits on channels 0 and 2 leave channel 0 out.
    // For the eight-point family (type 14) the curves go with the levels box: with levels ticked
    // nothing is left out, and without it the profiles entry carries true. A logger without
    // profiles and an empty edit set leave nothing out.
    const Case cases[] = {
        {"everything ticked", all, options(1, 1, 0), 56, kProfileHourly, {}},
        {"one channel's profiles chosen",
         all,
         options(1, 1, 4),
         56,
         kProfileHourly,
         {{ConfigPart::Profiles, false, {0}, 2}}},
        {"the edited channel chosen", profilesOnly, options(1, 1, 4), 56, kProfileHourly, {}},
        {"profiles not ticked",
         profilesOnly,
         options(1, 0, 0),
         52,
         kProfileQuarterHour,
         {{ConfigPart::Profiles, false}}},
        {"nothing ticked",
         all,
         options(0, 0, 0),
         56,
         kProfileHourly,
         {telephones, levels, comments, entries, {ConfigPart::Profiles, false}}},
        {"six alarms: the curves go with the levels",
         profilesOnly,
         options(1, 0, 0),
         14,
         kProfileEightPoint,
         {}},
        {"six alarms, levels not ticked",
         profilesOnly,
         options(0, 1, 0),
         14,
         kProfileEightPoint,
         {{ConfigPart::Profiles, true}}},
        {"a logger without profiles", profilesOnly, options(1, 0, 0), 3, kProfileNone, {}},
        {"nothing edited", EditedParts{}, options(0, 0, 0), 56, kProfileHourly, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // The whole vector is compared, so the order counts: telephones, levels, comments,
        // entries, then profiles.
        EXPECT_EQ(editor::PartsLeftOut(c.edited, c.options, c.type, c.family), c.leftOut);
    }
}

}  // namespace
