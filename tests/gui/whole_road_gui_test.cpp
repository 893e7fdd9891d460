// The whole road a user walks, with the program's own windows under Xvfb: the main window's
// Download command, the configuration dialog, the exchange dialog against the simulated logger
// on a pseudo-terminal, the alarm editor with its real pages and entry dialogs, the upload
// options, the upload, and a second download. In the first editor the test changes, through the
// controls a user types into and clicks, an alarm entry's channel, a level, a telephone number,
// the short comment and a profile cell; the second editor must hold the first download with
// exactly these changes, compared field by field over the whole configuration. Screenshots of
// every page of the second editor at its default size go to build/screens. The toolkit must
// not complain on the way: a GTK critical or warning, or a pixman BUG line, fails the road.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/comms_steps.h"
#include "e2e/config_compare.h"
#include "e2e/sim_process.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/configuration_dialog.h"
#include "editor/profile_grid_wx.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "editor/telephone_pages.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "platform/services.h"
#include "shell/frame_commands.h"
#include "shell/frame_flows_wx.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/editor_walk.h"
#include "support/road_gui_fixture.h"
#include "support/step_ui.h"
#include "support/wx_typing.h"

namespace {

using editor::EditorPageKind;
using Editor = CAlarmEditorDlg;
using vt_test::Activate;
using vt_test::PageOf;
using vt_test::ShowPage;
using vt_test::Step;
using vt_test::Type;

// A click on a button or a check box, as the toolkit reports it.
void Click(vt::CDialogViewWx& view, int control) {
    wxWindow* w = view.Control(control);
    ASSERT_NE(w, nullptr) << control;
    ASSERT_TRUE(w->IsEnabled()) << control;
    wxCommandEvent click(wxEVT_BUTTON, w->GetId());
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        box->SetValue(!box->GetValue());
        click.SetEventType(wxEVT_CHECKBOX);
        click.SetInt(box->GetValue() ? 1 : 0);
    }
    click.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(click);
}

// Picks an item of a drop-down list, as a user's choice reports it.
void PickItem(vt::CDialogViewWx& view, int control, int index) {
    wxWindow* w = view.Control(control);
    ASSERT_NE(w, nullptr) << control;
    ASSERT_TRUE(w->IsShown() && w->IsEnabled()) << control;
    ASSERT_LT(index, view.GetItemCount(control)) << control;
    view.SetSelection(control, index);
    wxCommandEvent pick(dynamic_cast<wxComboBox*>(w) ? wxEVT_COMBOBOX : wxEVT_CHOICE, w->GetId());
    pick.SetInt(index);
    pick.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(pick);
}

// Picks the item whose data is `data`.
void Pick(vt::CDialogViewWx& view, int control, std::intptr_t data) {
    for (int i = 0; i < view.GetItemCount(control); ++i)
        if (view.GetItemData(control, i) == data) return PickItem(view, control, i);
    ADD_FAILURE() << "no item with data " << data << " in " << control;
}

// Types a value into a profile cell (row and grid column from 0) with the grid's own editor.
void EditCell(wxGrid& grid, int row, int column, const std::string& text) {
    grid.SetGridCursor(row, column);
    grid.EnableCellEditControl();
    ASSERT_TRUE(grid.IsCellEditControlShown());
    wxGridCellEditor* cell = grid.GetCellEditor(row, column);
    auto* edit = dynamic_cast<wxTextCtrl*>(cell->GetControl());
    cell->DecRef();
    ASSERT_NE(edit, nullptr);
    edit->SetValue(text);
    grid.DisableCellEditControl();
    vt_test::PumpEvents(3);
}

// The editor's OK: it starts the upload, whose options take the profiles (one choice of the
// profile list where given), then the exchange, which must end with OK.
void UploadWithProfiles(vt_test::StepUi& ui, vt::CDialogViewWx& editor, std::optional<int> profileChoice) {
    ui.steps["dialog195"].push_back([profileChoice](vt::CDialogViewWx& options) {
        if (!options.GetCheck(CUploadOptionsDlg::kProfilesBox))
            Click(options, CUploadOptionsDlg::kProfilesBox);
        if (profileChoice) PickItem(options, CUploadOptionsDlg::kProfileCombo, *profileChoice);
        Click(options, vt::kIdOk);
    });
    Click(editor, vt::kIdOk);
    EXPECT_EQ(editor.EndedWith(), vt::kIdOk)
        << "the upload succeeded; windows shown: " << testing::PrintToString(ui.shown)
        << "; messages: " << testing::PrintToString(ui.boxes);
}

// A value of a channel whose raw form lies `steps` raw steps away from `value`'s, and the
// text that names exactly that float.
float OnTheRawGrid(CAlarmConfig& m, int channel, float value, int steps) {
    std::int16_t raw = 0;
    m.EncodeValue(channel, value, &raw);
    const int moved = raw + steps < 32767 ? raw + steps : raw - steps;
    return m.RawToValue(channel, static_cast<std::int16_t>(moved));
}
std::string Exactly(float value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.9g", static_cast<double>(value));
    return text.data();
}

// The family of a road: the simulated logger's type and the link it is reached over.
struct Road {
    const char* legend;
    std::uint8_t loggerType;
    int profileFamily;
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.legend;
}

class WholeRoadGui : public vt_test::RoadGuiTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        RoadGuiTest::SetUp();
        std::filesystem::create_directory(folder / "ports");
        SuiteConfigRecord& r = config.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetText(SuiteConfigRecord::dataFolder, data.string());
        r.SetU8(SuiteConfigRecord::portChoiceA, 0);  // the cable on COM1
        g_suiteConfig = &config;
        ASSERT_TRUE(OpenFrame());
        frame->Model().SetSite("0001", "North Zone", "001", "Northgate Reservoir");
    }
    // Starts the simulated logger of the road's type on COM1 for the frame's site, and points
    // the frame's session at it over the cable.
    std::unique_ptr<e2e::SimProcess> StartLogger(const Road& road) {
        std::vector<std::string> args{"--type", std::to_string(road.loggerType),
                                      "--link", std::string(folder / "ports/com1"),
                                      "--baud", "115200"};
        for (const std::string& a : e2e::SiteArgs("0001", "001")) args.push_back(a);
        auto sim = std::make_unique<e2e::SimProcess>(args);
        SessionRecord& s = frame->GetSessionRecord();
        s = {};
        s.loggerType = road.loggerType;
        s.connectionType = kConnectionCable;
        s.dialMode = kDialDirectCable;
        // As a site of the suite holds it: the type's channel count with the type.
        s.channelCount = LoggerTypeChannelCount(road.loggerType);
        return sim;
    }

    std::filesystem::path data = folder.Sub("data");
    CSuiteConfig config{ComPortSources{folder.Path().string(), "/nonexistent"}};
};

// The changes the user makes, as the model holds them (levels and profile values in the
// channel's own units), for the expected configuration.
struct Changes {
    int entry = 1;
    int entryChannel = 0;
    int levelChannel = 0;
    float upper = 0;
    int telephoneSlot = 0;
    std::string telephone = "0123456789";
    std::string shortComment = "PUMP HOUSE 7";
    int profileChannel = 0;
    int profileDay = 0;
    int profilePoint = 6;
    float profileValue = 0;  // the quarter-hour curve's, or the hourly upper band's
};

// The value of the profile cell the user edits, as the model holds it.
float& ProfileCell(CAlarmConfig& m, const Changes& c) {
    if (m.GetProfileFamily() == kProfileQuarterHour)
        return m.GetQuarterHourProfilesRaw(c.profileChannel)->Curve(c.profileDay)[c.profilePoint];
    return m.GetHourlyProfilesRaw(c.profileChannel)->Band(c.profileDay, 1)[c.profilePoint];
}
// The grid column (from 0) of that cell: the quarter-hour curve's own column, or the upper band.
int ProfileColumn(const CAlarmConfig& m) {
    return m.GetProfileFamily() == kProfileQuarterHour ? 2 : 1;
}

void Apply(CAlarmConfig& m, const Changes& c, int narrow) {
    m.SetAlarmChannel(c.entry, c.entryChannel, narrow);
    m.GetAlarmLevels(c.levelChannel)->upper = c.upper;
    ASSERT_TRUE(m.SetTelephoneNumber(c.telephoneSlot, c.telephone.c_str()));
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> comment{};
    std::copy(c.shortComment.begin(), c.shortComment.end(), comment.begin());
    m.SetShortCommentRaw(comment);
    ProfileCell(m, c) = c.profileValue;
}

TEST_P(WholeRoadGui, DownloadEditEveryKindOfFieldUploadAndDownloadAgain) {
    const Road& road = GetParam();
    const std::unique_ptr<e2e::SimProcess> sim = StartLogger(road);
    ASSERT_FALSE(sim->Path().empty());
    const int channels = frame->GetSessionRecord().channelCount;

    CAlarmConfig first, want;
    Changes changes;
    std::vector<std::string> screens;

    // The first showing: the user also asks for the profiles and the whole alarm report.
    // Quarter-hour profiles go as seven paced commands a channel each way: only the edited
    // channel's are chosen (the list holds the whole logger, all channels, then each channel).
    const int profileChoice = 2 + changes.profileChannel;
    const bool oneProfile = road.profileFamily == kProfileQuarterHour;
    ui.steps["dialog193"].push_back([&](vt::CDialogViewWx& view) {
        for (int box : {CConfigurationDlg::kProfilesBox, CConfigurationDlg::kExceedancesBox,
                        CConfigurationDlg::kOccurrencesBox, CConfigurationDlg::kMinMaxBox})
            if (!view.GetCheck(box)) Click(view, box);
        if (oneProfile) PickItem(view, CConfigurationDlg::kProfileCombo, profileChoice);
        Click(view, vt::kIdOk);
    });
    // The first editor: every change through the pages, the entry dialog and the lists.
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& view) {
        auto& editor = dynamic_cast<Editor&>(view.Logic());
        first.CopyFrom(frame->Model());
        ASSERT_EQ(first.GetLoggerType(), road.loggerType);
        ASSERT_EQ(first.GetProfileFamily(), road.profileFamily);
        const int narrow = UsesNarrowChannelField(road.loggerType, &first.Image());
        changes.entryChannel = (first.GetAlarmChannel(changes.entry, narrow) + 1) % channels;
        changes.upper = OnTheRawGrid(first, changes.levelChannel, first.GetAlarmLevels(0)->upper, 7);
        changes.profileValue = OnTheRawGrid(first, changes.profileChannel, ProfileCell(first, changes), 9);
        want.CopyFrom(first);
        Apply(want, changes, narrow);

        // The entry's channel, in the entry dialog a double-click on its row opens.
        ui.steps["dialog300"].push_back([&](vt::CDialogViewWx& entry) {
            Pick(entry, CAlarmEntryDlg::kChannelCombo, changes.entryChannel);
            Click(entry, vt::kIdOk);
        });
        Activate(view, Editor::kAlarmList, changes.entry);

        // The upper level of the first channel, typed as the display shows it.
        ui.steps["dialog190"].push_back([&](vt::CDialogViewWx& level) {
            Type(level, CAlarmLevelDlg::kUpperEdit,
                 Exactly(first.ToDisplayUnits(changes.levelChannel, changes.upper)));
            Click(level, vt::kIdOk);
        });
        ShowPage(view, EditorPageKind::Levels);
        Activate(PageOf(view, EditorPageKind::Levels), CAlarmLevelsPage::kList, changes.levelChannel);

        ui.steps["dialog191"].push_back([&](vt::CDialogViewWx& number) {
            Type(number, CTelephoneNumberDlg::kNumberEdit, changes.telephone);
            Click(number, vt::kIdOk);
        });
        ShowPage(view, EditorPageKind::Telephones);
        Activate(PageOf(view, EditorPageKind::Telephones), CTelephonePage::kList, changes.telephoneSlot);

        ShowPage(view, EditorPageKind::Comments);
        Type(PageOf(view, EditorPageKind::Comments), CCommentsPage::kShortEdit, changes.shortComment);

        ShowPage(view, EditorPageKind::Profiles);
        auto* grid =
            vt_test::FindChild<editor::CProfileGrid>(PageOf(view, EditorPageKind::Profiles).Window());
        ASSERT_NE(grid, nullptr);
        EditCell(*grid, changes.profilePoint, ProfileColumn(first),
                 Exactly(first.ToDisplayUnits(changes.profileChannel, changes.profileValue)));

        EXPECT_EQ(e2e::AllDifferences(editor.Model(), want, channels), std::vector<std::string>{})
            << "the editor holds the user's changes and nothing else";

        UploadWithProfiles(ui, view, oneProfile ? std::optional<int>(profileChoice) : std::nullopt);
    });
    // The second showing downloads again. The main window's model goes back to the first
    // download, so that each change the second editor shows came from the logger.
    ui.steps["dialog193"].push_back([&](vt::CDialogViewWx& view) {
        frame->Model().CopyFrom(first);
        Click(view, vt::kIdOk);
    });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& view) {
        auto& editor = dynamic_cast<Editor&>(view.Logic());
        EXPECT_EQ(e2e::AllDifferences(editor.Model(), want, channels), std::vector<std::string>{})
            << "the second download holds the first with the user's changes";
        for (const auto& [kind, name] : {std::pair{EditorPageKind::Levels, "levels"},
                                         {EditorPageKind::Profiles, "profiles"},
                                         {EditorPageKind::Telephones, "telephones"},
                                         {EditorPageKind::Comments, "comments"},
                                         {EditorPageKind::Report, "report"}}) {
            ShowPage(view, kind);
            const std::string screen = std::string("whole_road_") + road.legend + "_" + name;
            EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), screen));
            screens.push_back(screen);
        }
        Click(view, vt::kIdCancel);  // asks first; the box answers OK
    });
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { Click(view, vt::kIdCancel); });

    frame->OnCommand(frame_cmd::kDownload);

    EXPECT_EQ(ui.shown,
              (std::vector<std::string>{"dialog193", "dialog256", "dialog300", "dialog190", "dialog191",
                                        "dialog195", "dialog193", "dialog256", "dialog193"}));
    EXPECT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.boxes) << " (only the editor's Cancel asks)";
    EXPECT_EQ(screens.size(), 5u);
}

// A value halfway between two of the channel's steps, as a user types it.
std::string BetweenSteps(CAlarmConfig& m, int channel, float value, int steps) {
    std::int16_t raw = 0;
    m.EncodeValue(channel, value, &raw);
    const int at = raw + steps + 1 < 32767 ? raw + steps : raw - steps - 1;
    const float low = m.ToDisplayUnits(channel, m.RawToValue(channel, static_cast<std::int16_t>(at)));
    const float high = m.ToDisplayUnits(channel, m.RawToValue(channel, static_cast<std::int16_t>(at + 1)));
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.6g", static_cast<double>((low + high) / 2));
    return text.data();
}
std::string SixPlaces(const std::string& typed) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%f", std::stod(typed));
    return text.data();
}

// Values typed between two of the logger's steps, on the real windows: the upper level's edit
// is left with the keyboard (the window manager moves the focus), the lower level is taken by
// OK before its edit is left, as Enter does, and a profile cell's edit ends in the grid. Each
// shows the step the logger will hold, and after the upload a second download shows exactly
// these texts in the levels page and the grid.
TEST_P(WholeRoadGui, ValuesTypedBetweenStepsShowWhatASecondDownloadShows) {
    const Road& road = GetParam();
    const std::unique_ptr<e2e::SimProcess> sim = StartLogger(road);
    ASSERT_FALSE(sim->Path().empty());

    const int profileChoice = 2;  // channel 1's profiles only
    const bool oneProfile = road.profileFamily == kProfileQuarterHour;
    constexpr int kRow = 6;  // the grid row (from 0) of the profile cell typed
    CAlarmConfig first;
    std::string typedUpper, typedLower, typedCell;
    std::string upperLeft, cellLeft;                             // what the edits show once left
    std::vector<std::string> upperAfter, lowerAfter, cellAfter;  // the page and grid, each editor

    const auto look = [&](vt::CDialogViewWx& view) {
        ShowPage(view, EditorPageKind::Levels);
        vt::CDialogViewWx& levels = PageOf(view, EditorPageKind::Levels);
        upperAfter.push_back(vt_test::Column(levels, CAlarmLevelsPage::kList, 1).at(0));
        lowerAfter.push_back(vt_test::Column(levels, CAlarmLevelsPage::kList, 2).at(0));
        ShowPage(view, EditorPageKind::Profiles);
        auto* grid =
            vt_test::FindChild<editor::CProfileGrid>(PageOf(view, EditorPageKind::Profiles).Window());
        ASSERT_NE(grid, nullptr);
        cellAfter.push_back(grid->GetCellValue(kRow, ProfileColumn(first)).utf8_string());
    };
    ui.steps["dialog193"].push_back([&](vt::CDialogViewWx& view) {
        if (!view.GetCheck(CConfigurationDlg::kProfilesBox)) Click(view, CConfigurationDlg::kProfilesBox);
        if (oneProfile) PickItem(view, CConfigurationDlg::kProfileCombo, profileChoice);
        Click(view, vt::kIdOk);
    });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& view) {
        first.CopyFrom(frame->Model());
        const AlarmLevels levels = *first.GetAlarmLevels(0);
        typedUpper = BetweenSteps(first, 0, levels.upper, 7);
        typedLower = BetweenSteps(first, 0, levels.lower, -5);
        typedCell = BetweenSteps(first, 0, first.GetHourlyProfilesRaw(0)->Band(0, 1)[kRow], 9);
        if (oneProfile)
            typedCell = BetweenSteps(first, 0, first.GetQuarterHourProfilesRaw(0)->Curve(0)[kRow], 9);

        ui.steps["dialog190"].push_back([&](vt::CDialogViewWx& level) {
            auto* upper = dynamic_cast<wxTextCtrl*>(level.Control(CAlarmLevelDlg::kUpperEdit));
            vt_test::TypeAndLeave(level.Dialog(), upper, typedUpper);
            upperLeft = upper->GetValue().utf8_string();
            EXPECT_TRUE(vt_test::SaveScreenshot(level.Dialog(), std::string("held_level_") + road.legend));
            auto* lower = dynamic_cast<wxTextCtrl*>(level.Control(CAlarmLevelDlg::kLowerEdit));
            lower->SetValue(typedLower);
            Click(level, vt::kIdOk);
        });
        ShowPage(view, EditorPageKind::Levels);
        Activate(PageOf(view, EditorPageKind::Levels), CAlarmLevelsPage::kList, 0);

        ShowPage(view, EditorPageKind::Profiles);
        auto* grid =
            vt_test::FindChild<editor::CProfileGrid>(PageOf(view, EditorPageKind::Profiles).Window());
        ASSERT_NE(grid, nullptr);
        EditCell(*grid, kRow, ProfileColumn(first), typedCell);
        cellLeft = grid->GetCellValue(kRow, ProfileColumn(first)).utf8_string();
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), std::string("held_profile_") + road.legend));
        look(view);

        UploadWithProfiles(ui, view, oneProfile ? std::optional<int>(profileChoice) : std::nullopt);
    });
    ui.steps["dialog193"].push_back([&](vt::CDialogViewWx& view) {
        frame->Model().CopyFrom(first);  // what the second editor shows comes from the logger
        Click(view, vt::kIdOk);
    });
    ui.steps["dialog256"].push_back([&](vt::CDialogViewWx& view) {
        look(view);
        view.EndDialog(vt::kIdCancel);
    });
    ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { Click(view, vt::kIdCancel); });

    frame->OnCommand(frame_cmd::kDownload);

    ASSERT_EQ(upperAfter.size(), 2u) << testing::PrintToString(ui.shown);
    // Each value typed lies between two steps: shown as the logger holds it, it is another number.
    EXPECT_NE(std::stod(upperLeft), std::stod(typedUpper)) << "shown as typed";
    EXPECT_NE(upperAfter[0], SixPlaces(typedUpper)) << "typed " << typedUpper << ", shown as typed";
    EXPECT_NE(lowerAfter[0], SixPlaces(typedLower)) << "typed " << typedLower << ", shown as typed";
    EXPECT_NE(std::stod(cellLeft), std::stod(typedCell)) << "typed " << typedCell << ", shown as typed";
    EXPECT_EQ(upperLeft, upperAfter[0]) << "the edit left and the page show the same";
    EXPECT_EQ(upperAfter[1], upperAfter[0]) << "typed " << typedUpper;
    EXPECT_EQ(lowerAfter[1], lowerAfter[0]) << "typed " << typedLower;
    EXPECT_EQ(cellAfter[0], cellLeft);
    EXPECT_EQ(cellAfter[1], cellLeft) << "typed " << typedCell;
}

// The binary cable logger walks in the default run. The ASCII family's commands are paced a
// quarter of a second a byte, so its road takes minutes: it walks when VT_ASCII_ROAD is set.
std::vector<Road> Roads() {
    std::vector<Road> roads{{"cable56", 56, kProfileHourly}};
    if (std::getenv("VT_ASCII_ROAD")) roads.push_back({"cable52", 52, kProfileQuarterHour});
    return roads;
}

INSTANTIATE_TEST_SUITE_P(Families, WholeRoadGui, ::testing::ValuesIn(Roads()),
                         [](const auto& info) { return std::string(info.param.legend); });

}  // namespace
