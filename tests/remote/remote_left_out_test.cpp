// What a remote road leaves out of what the editor shows for a logger, by family and road, and
// the one question that names it before anything is queued or sent. A part is named only when
// it holds something, and never a part of another family that the model still holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "remote/remote_program_compose.h"
#include "remote/remote_program_dialog.h"
#include "support/english_words.h"

namespace {

using K = LeftOutKind;
using Parts = std::vector<LeftOutPart>;
using Edit = std::function<void(CAlarmConfig&)>;

// Applies the type, resets the configuration, then runs the edit, so the parts a case expects come
// only from what its edit sets. An empty edit leaves the reset model as it is.
std::unique_ptr<CAlarmConfig> Model(int type, const Edit& edit) {
    auto m = std::make_unique<CAlarmConfig>();
    m->ApplyLoggerType(type, 0);
    m->ResetConfiguration();
    if (edit) edit(*m);
    return m;
}

// Chooses every part. With `profiles` false the profile flag alone is cleared, which the type 14
// case uses to show its profiles still count as chosen.
UploadOptions Everything(bool profiles = true) {
    UploadOptions o;
    o.levels = o.telephones = o.comments = o.alarmEntries = 1;
    o.profiles = profiles ? 1 : 0;
    o.profileChoice = 0;
    return o;
}

void Rate(CAlarmConfig& m, int channel, float value) {
    *m.GetRateOfChange(channel) = value;
}
// One cell in each of two bands of channel 0, so channel 0 alone is named under profiles.
void EightPoint(CAlarmConfig& m) {
    m.GetEightPointProfilesRaw(0)->Band(0, 0)[0] = 1.77f;
    m.GetEightPointProfilesRaw(0)->Band(0, 1)[0] = 3.15f;
}
// Fills every hourly value of channels 0 to 3 with 21, as another site's hourly curves would be
// left in the model.
void Hourly(CAlarmConfig& m) {
    for (int c = 0; c < 4; ++c)
        for (float& v : m.GetHourlyProfilesRaw(c)->values) v = 21.0f;
}
// Enables the entry and gives it an alarm type and a channel with its mode.
void Enable(CAlarmConfig& m, int entry, int type, int channel, int mode) {
    m.SetAlarmEnabled(entry, 1);
    m.SetAlarmType(entry, type);
    m.SetAlarmChannel(entry, channel, mode);
}
// The channel-pair layout of the hourly types: narrow channel fields and a channel option.
void Pairs(CAlarmConfig& m) {
    // Sets the layout marker to 21 and the channel-pair setup flag together.
    m.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
    m.Image().block[LoggerInfoImage::kSetupFlags] |= LoggerInfoImage::kSetupFlagChannelPairs;
}

// Each case gives a type, the road (command file or SMS), an edit and the parts that road must
// name for it. The options default to every part chosen.
TEST(RemoteLeftOut, EachRoadNamesWhatItLeavesOutOfWhatTheEditorShows) {
    struct Case {
        const char* legend;
        int type;
        bool commandFile;
        Edit edit;
        Parts parts;
        UploadOptions options = Everything();
    };
    const Case cases[] = {
        {"type 14 by SMS: a rate of change and eight-point cells",
         14,
         false,
         [](CAlarmConfig& m) {
             // By SMS the rate of channel 0 and the eight-point cells of channel 0 are both named.
             Rate(m, 0, 0.57f);
             EightPoint(m);
         },
         {{K::RatesOfChange, {0}}, {K::Profiles, {0}}}},
        {"type 14 by SMS: another site's hourly curves are no part of it", 14, false, Hourly, {}},
        {"type 14 by SMS: its profiles count as chosen, as its options show them",
         14,
         false,
         EightPoint,
         {{K::Profiles, {0}}},
         Everything(false)},
        {"type 14 command file: its memory records carry rates and curves",
         14,
         true,
         [](CAlarmConfig& m) {
             // The same edits in a command file name nothing, since its memory records hold rates
             // and curves.
             Rate(m, 0, 0.57f);
             EightPoint(m);
         },
         {}},
        {"type 14 command file: no telephone and no comment",
         14,
         true,
         [](CAlarmConfig& m) {
             // That road carries no telephone slot, so slot 0 is named along with the short
             // comment, which has no channel list.
             m.SetTelephoneNumber(0, "07700900001");
             std::strcpy(m.GetShortComment(), "RIVER");
         },
         {{K::TelephoneSlots, {0}}, {K::ShortComment, {}}}},
        {"type 1 by SMS: the quarter-hour curves",
         1,
         false,
         [](CAlarmConfig& m) { m.GetQuarterHourProfilesRaw(1)->values[40] = 2.5f; },
         {{K::Profiles, {1}}}},
        {"type 1 command file: an exceedance setting alone",
         1,
         true,
         [](CAlarmConfig& m) { m.GetQuarterHourProfilesRaw(0)->upperExceedance = 20; },
         {{K::Profiles, {0}}}},
        {"type 1 with profiles not chosen",
         1,
         false,
         [](CAlarmConfig& m) { m.GetQuarterHourProfilesRaw(1)->values[40] = 2.5f; },
         {},
         Everything(false)},
        {"type 12 by SMS: rates, the hourly curves go",
         12,
         false,
         [](CAlarmConfig& m) {
             // The rate of channel 2 is named, but the hourly curves are not, since they go as
             // profile packets.
             Rate(m, 2, 1.5f);
             Hourly(m);
         },
         {{K::RatesOfChange, {2}}}},
        {"type 12 command file without alarm type 10",
         12,
         true,
         [](CAlarmConfig& m) { Rate(m, 2, 1.5f); },
         {{K::RatesOfChange, {2}}}},
        {"type 12 command file with alarm type 10",
         12,
         true,
         [](CAlarmConfig& m) {
             // With the alarm type 10 flag set, the command file holds rate records, so the rate
             // of channel 2 is no longer named.
             m.Image().block[LoggerInfoImage::kSetupFlags] |= LoggerInfoImage::kSetupFlagAlarmType10;
             Rate(m, 2, 1.5f);
         },
         {}},
        {"type 12: enabled entries past the seventh",
         12,
         true,
         [](CAlarmConfig& m) {
             // Entry 6 is the seventh and is sent. Entries 8 and 11 lie past it and are named.
             // Entry 12 holds bytes but is not enabled, so it is not named.
             Enable(m, 6, 1, 0, 0);
             Enable(m, 8, 1, 0, 0);
             Enable(m, 11, 1, 0, 0);
             m.GetAlarmEntry(12)->bytes = {0x00, 0x05, 3, 3};  // not enabled
         },
         {{K::AlarmEntries, {8, 11}}}},
        {"type 56 with channel pairs by SMS: a second channel and a channel option off",
         56,
         false,
         [](CAlarmConfig& m) {
             // Entry 0 gets a second channel and entry 1's channel option is set to 0. By SMS
             // these are named as SecondChannels {0} and ChannelOptions {1}.
             Pairs(m);
             Enable(m, 0, 8, 0, CAlarmConfig::kNarrowMode);
             m.SetAlarmSecondChannel(0, 2);
             Enable(m, 1, 1, 1, CAlarmConfig::kNarrowMode);
             m.SetChannelOption(1, 0);
         },
         {{K::SecondChannels, {0}}, {K::ChannelOptions, {1}}}},
        {"type 12 by SMS: numbers past slot 3 with a rate",
         12,
         false,
         [](CAlarmConfig& m) {
             // Slot 4 lies past the three slots an SMS carries, so it is named together with the
             // rate of channel 0.
             m.SetTelephoneNumber(4, "07700900005");
             Rate(m, 0, 0.5f);
         },
         {{K::TelephoneSlots, {4}}, {K::RatesOfChange, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        auto model = Model(c.type, c.edit);
        EXPECT_EQ(PartsLeftOut(*model, c.options, c.commandFile), c.parts);
        // Clears every part flag and leaves profileChoice as constructed.
        UploadOptions none;
        none.levels = none.telephones = none.comments = none.alarmEntries = none.profiles = 0;
        // Type 14 is skipped because its profiles count as chosen even when the options clear
        // them.
        if (c.type != 14) {
            EXPECT_EQ(PartsLeftOut(*model, none, c.commandFile), Parts{}) << "nothing chosen, nothing named";
        }
    }
}

// The question as the user reads it: the telephone slots alone keep their own question; with
// more parts one question names each on a line of its own.
TEST(RemoteLeftOut, OneQuestionNamesEveryPart) {
    // The question is built from the English word table. The global table is swapped in here and
    // put back after the loop.
    CWordTable words{nullptr};
    vt_test::LoadEnglishWords(words);
    CWordTable* saved = g_wordTable;
    g_wordTable = &words;
    struct Case {
        const char* legend;
        int type;
        bool commandFile;
        Edit edit;
        std::string question;
    };
    const Case cases[] = {
        {"nothing left out", 12, false, [](CAlarmConfig& m) { m.SetTelephoneNumber(0, "0123"); }, ""},
        {"numbers alone", 12, false, [](CAlarmConfig& m) { m.SetTelephoneNumber(5, "0123"); },
         "An upload by SMS sends telephone slots 1 to 3 only.\nThe numbers in these slots are not sent: "
         "6.\nUpload the other settings without them?"},
        {"River Crossing by SMS", 14, false,
         [](CAlarmConfig& m) {
             // Rates on channels 0 and 2 appear in the question one-based, as "channels: 1, 3".
             Rate(m, 0, 0.57f);
             Rate(m, 2, 0.1f);
             EightPoint(m);
         },
         "An upload by SMS does not send everything the editor shows for this logger. Not sent:\n"
         "- the rates of change (channels: 1, 3)\n- the alarm profiles (channels: 1)\n"
         "Upload the other settings without them?"},
        {"River Crossing by command file", 14, true,
         [](CAlarmConfig& m) {
             // Slot index 1 is written as "slots 2". The reason given is that no numbers go to
             // this logger at all.
             m.SetTelephoneNumber(1, "0123");
             std::strcpy(m.GetShortComment(), "RIVER");
         },
         "An upload over the internet does not send everything the editor shows for this logger. Not sent:\n"
         "- the numbers in telephone slots 2 (no telephone numbers are sent to this logger)\n"
         "- the short comment\nUpload the other settings without them?"},
        {"Industrial Estate by command file", 12, true,
         [](CAlarmConfig& m) {
             // Slot 9 and entries 8 and 11 are written one-based as 10, and as 9 and 12, each with
             // the count its road carries.
             m.SetTelephoneNumber(9, "0123");
             Enable(m, 8, 1, 0, 0);
             Enable(m, 11, 1, 0, 0);
         },
         "An upload over the internet does not send everything the editor shows for this logger. Not sent:\n"
         "- the numbers in telephone slots 10 (only slots 1 to 8 are sent)\n"
         "- alarm entries 9, 12 (only entries 1 to 7 are sent)\nUpload the other settings without them?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        auto model = Model(c.type, c.edit);
        std::string question = CRemoteProgramDlg::LeftOutQuestion(*model, Everything(), c.commandFile);
        // Carriage returns are removed so the expected texts can use bare line feeds. When nothing
        // is left out the question is empty.
        std::erase(question, '\r');
        EXPECT_EQ(question, c.question);
    }
    g_wordTable = saved;
}

}  // namespace
