// Every rule that acts when the user leaves an edit, on the real window: the edit gets the
// focus, the text is typed with the keyboard and Tab moves on, as a user does it; the X server
// and the window manager deliver the keys and the focus change. One row per edit: the dialog it
// lies in, what is typed, and what the user must see (a message, the edit's new text) or what
// the dialog must have kept once it is confirmed without touching the edit again.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/ascii_profile_wizard.h"
#include "editor/configuration_dialog.h"
#include "editor/profile_import_offsets_dialog.h"
#include "editor/telephone_pages.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"
#include "support/small_suite.h"
#include "support/wx_clicks.h"
#include "support/wx_typing.h"

namespace {

using vt_test::Choose;
using vt_test::Press;
using vt_test::TypeAndLeave;

// The demo suite's words and a small suite; dialogs shown by the showing services.
struct Bench {
    Bench() {
        vt_test::LoadEnglishWords(words);
        g_wordTable = &words;
        config = vt_test::WriteSmallSuite(folder, {{"0001001", 56, "Northgate Reservoir"}});
        g_suiteConfig = config.get();
        g_userSession = &session;
        images.LoadIcons();
        setup.frameModel = &frameModel;
        setup.frameSession = &frameSession;
        setup.images = &images;
        model.ApplyLoggerType(56, 0);
    }
    ~Bench() {
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
        g_wordTable = nullptr;
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::string Word(int n) const { return words.GetWordString(n); }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    CWordTable words;
    std::unique_ptr<CSuiteConfig> config;
    CUserSession session;
    CTypeImageList images;
    CAlarmConfig model;
    CAlarmConfig frameModel;
    SessionRecord frameSession;
    SessionRecord record;
    DownloadOptions download;
    UploadOptions upload;
    editor::LinkDialogSetup setup;
    vt_test::ShowingUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    // The messages shown by the time the edit had been left, before the row's next step.
    std::size_t boxesWhenLeft = 0;
};

// One edit whose rule runs when the user leaves it.
struct FocusRule {
    const char* legend;
    int edit;
    const char* typed;
    // Opens the dialog (the showing services then leave the edit); the row's own check follows.
    void (*open)(Bench&);
    // What the user does first so that the edit takes typing (a choice that enables it).
    void (*prepare)(vt::CDialogViewWx&);
    // What the dialog does after the edit was left, before it is looked at (OK, a step on).
    void (*then)(vt::CDialogViewWx&);
    // What the user sees, or what the dialog kept.
    void (*check)(Bench&, const std::string& editText);
};

void PrintTo(const FocusRule& rule, std::ostream* out) {
    *out << rule.legend;
}

// The message a refused number shows: the field's word, then the format with the text.
void ExpectNumberRefused(Bench& b, int prefixWord, const std::string& typed) {
    ASSERT_EQ(b.ui.boxes.size(), 1u) << "leaving the edit showed no message";
    EXPECT_EQ(b.ui.boxes[0].rfind(b.Word(prefixWord) + "\n\n", 0), 0u) << b.ui.boxes[0];
    EXPECT_NE(b.ui.boxes[0].find(typed), std::string::npos) << b.ui.boxes[0];
}

// A refused telephone number: its message when the edit was left, and the same message again
// when OK is pressed with the number still in the edit, which keeps the dialog open.
void ExpectRefusedAgainOnOk(Bench& b, const std::string& typed) {
    ASSERT_EQ(b.boxesWhenLeft, 1u) << "leaving the edit showed no message";
    EXPECT_NE(b.ui.boxes[0].find(typed), std::string::npos) << b.ui.boxes[0];
    ASSERT_GE(b.ui.boxes.size(), 2u) << "OK took the refused number without a word";
    EXPECT_EQ(b.ui.boxes[1], b.ui.boxes[0]);
}

void Ok(vt::CDialogViewWx& view) {
    Press(view, vt::kIdOk);
}
// The offsets in percent: their edits take typing once the percent choice is made.
void Percent(vt::CDialogViewWx& view) {
    Choose(view, CProfileOffsetsDlg::kPercentRadio);
}

void RunLevel(Bench& b) {
    b.model.GetAlarmLevels(0)->upper = 12.5f;
    CAlarmLevelDlg dlg(b.model, 0);
    dlg.DoModal(nullptr);
}
void RunOffsets(Bench&) {
    CProfileOffsetsDlg dlg(10.0f, 200.0f);
    dlg.DoModal(nullptr);
}
void RunTelephone(Bench& b) {
    CTelephoneNumberDlg dlg(b.model, 0);
    dlg.DoModal(nullptr);
}
void RunEntry(Bench& b) {
    // A two-channel entry of channels 1 and 2.
    b.model.SetAlarmType(0, 8);
    b.model.SetAlarmChannel(0, 0, 1);
    b.model.SetAlarmSecondChannel(0, 1);
    CAlarmEntryDlg dlg(0, b.model);
    dlg.DoModal(nullptr);
}
void RunConfiguration(Bench& b) {
    b.record.loggerType = 56;
    b.record.connectionType = kConnectionTelephone;
    b.record.dialMode = kDialPager;
    CConfigurationDlg dlg(b.setup, &b.record, &b.download, {});
    dlg.DoModal(nullptr);
}
void RunUploadOptions(Bench& b) {
    b.record.loggerType = 56;
    b.record.connectionType = kConnectionTelephone;
    b.record.dialMode = kDialPager;
    CUploadOptionsDlg dlg(b.setup, &b.record, &b.upload, true, {});
    dlg.DoModal(nullptr);
}
void RunAsciiImport(Bench& b) {
    const std::string path = b.folder / "levels.txt";
    vt_test::WriteFile(path, "1;10.5\n2;11.5\n");
    CAsciiImportWizardDlg dlg(b.model, &b.images, path, 0);
    b.ui.check = [&dlg, then = b.ui.check](vt::CDialogViewWx& view) {
        Choose(view, CAsciiImportFormatPage::kDelimitedRadio);
        vt_test::PumpEvents();
        then(view);
        EXPECT_EQ(dlg.FormatPage().Delimiter(), ';') << "the delimiter is the edit's first character";
    };
    dlg.DoModal(nullptr);
}

const FocusRule kRules[] = {
    {"level_upper_refuses_a_text", CAlarmLevelDlg::kUpperEdit, "abc", RunLevel, nullptr, nullptr,
     [](Bench& b, const std::string& text) {
         ExpectNumberRefused(b, 898, "abc");
         EXPECT_EQ(text, "12.500000") << "the old value is put back";
     }},
    {"level_lower_refuses_a_text", CAlarmLevelDlg::kLowerEdit, "1e9", RunLevel, nullptr, nullptr,
     [](Bench& b, const std::string&) { ExpectNumberRefused(b, 899, "1e9"); }},
    {"level_night_refuses_a_text", CAlarmLevelDlg::kNightEdit, "2..5", RunLevel, nullptr, nullptr,
     [](Bench& b, const std::string&) { ExpectNumberRefused(b, 900, "2..5"); }},
    {"level_rate_refuses_a_text", CAlarmLevelDlg::kRateEdit, "x1", RunLevel, nullptr, nullptr,
     [](Bench& b, const std::string&) { ExpectNumberRefused(b, 1037, "x1"); }},
    {"level_takes_a_number_quietly", CAlarmLevelDlg::kUpperEdit, "-7.25", RunLevel, nullptr, nullptr,
     [](Bench& b, const std::string& text) {
         EXPECT_EQ(b.ui.boxes, std::vector<std::string>{});
         EXPECT_EQ(text, "-7.25");
     }},
    {"offsets_upper_fixed_refuses_a_text", CProfileOffsetsDlg::kUpperFixedEdit, "abc", RunOffsets, nullptr,
     nullptr, [](Bench& b, const std::string&) { ExpectNumberRefused(b, 1006, "abc"); }},
    {"offsets_upper_percent_refuses_a_text", CProfileOffsetsDlg::kUpperPercentEdit, "5x", RunOffsets, Percent,
     nullptr, [](Bench& b, const std::string&) { ExpectNumberRefused(b, 1006, "5x"); }},
    {"offsets_lower_fixed_refuses_a_text", CProfileOffsetsDlg::kLowerFixedEdit, "1.2.3", RunOffsets, nullptr,
     nullptr, [](Bench& b, const std::string&) { ExpectNumberRefused(b, 1007, "1.2.3"); }},
    {"offsets_lower_percent_refuses_a_text", CProfileOffsetsDlg::kLowerPercentEdit, "2e9", RunOffsets,
     Percent, nullptr, [](Bench& b, const std::string&) { ExpectNumberRefused(b, 1007, "2e9"); }},
    {"telephone_number_loses_its_outer_blanks", CTelephoneNumberDlg::kNumberEdit, "  0123 45  ", RunTelephone,
     nullptr, nullptr, [](Bench&, const std::string& text) { EXPECT_EQ(text, "0123 45"); }},
    {"entry_differential_is_kept", CAlarmEntryDlg::kDifferentialEdit, "7.5", RunEntry, nullptr, Ok,
     [](Bench& b, const std::string&) {
         EXPECT_EQ(b.ui.boxes, std::vector<std::string>{});
         const float* kept = b.model.GetDifferentialLevelDisplay(0, 0);
         ASSERT_NE(kept, nullptr);
         EXPECT_FLOAT_EQ(*kept, 7.5f) << "OK copies the entry with the differential typed";
     }},
    {"configuration_number_is_kept_without_blanks", CConfigurationDlg::kNumberEdit, "01632 960 222",
     RunConfiguration, nullptr, Ok,
     [](Bench& b, const std::string& text) {
         EXPECT_EQ(text, "01632960222");
         EXPECT_STREQ(b.record.telephone, "01632960222");
     }},
    {"configuration_number_refuses_a_letter", CConfigurationDlg::kNumberEdit, "0163x", RunConfiguration,
     nullptr, Ok,
     [](Bench& b, const std::string&) {
         ExpectRefusedAgainOnOk(b, "0163x");
         EXPECT_STREQ(b.record.telephone, "") << "the record keeps its old number";
     }},
    {"configuration_pager_number_is_kept", CConfigurationDlg::kSecondEdit, "07700 900", RunConfiguration,
     nullptr, Ok, [](Bench& b, const std::string&) { EXPECT_STREQ(b.record.pager, "07700900"); }},
    {"upload_options_number_is_kept", CUploadOptionsDlg::kNumberEdit, "0 1632 5", RunUploadOptions, nullptr,
     Ok,
     [](Bench& b, const std::string& text) {
         EXPECT_EQ(text, "016325");
         EXPECT_STREQ(b.record.telephone, "016325");
     }},
    {"upload_options_pager_refuses_a_letter", CUploadOptionsDlg::kSecondEdit, "77y", RunUploadOptions,
     nullptr, Ok,
     [](Bench& b, const std::string&) {
         ExpectRefusedAgainOnOk(b, "77y");
         EXPECT_STREQ(b.record.pager, "");
     }},
    {"ascii_import_delimiter_is_its_first_character", CAsciiImportFormatPage::kDelimiterEdit, ";",
     RunAsciiImport, nullptr, nullptr, [](Bench&, const std::string&) {}},
};

class FocusRulesGui : public ::testing::TestWithParam<FocusRule> {};

TEST_P(FocusRulesGui, LeavingTheEditByTheKeyboardRunsItsRule) {
    const FocusRule& rule = GetParam();
    Bench b;
    std::string editText;
    b.ui.check = [&](vt::CDialogViewWx& view) {
        if (rule.prepare) rule.prepare(view);
        auto* edit = dynamic_cast<wxTextCtrl*>(view.Control(rule.edit));
        TypeAndLeave(view.Window(), edit, rule.typed);
        if (edit != nullptr) editText = edit->GetValue().utf8_string();
        b.boxesWhenLeft = b.ui.boxes.size();
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Window(), std::string("focus_") + rule.legend));
        if (rule.then) rule.then(view);
    };
    rule.open(b);
    rule.check(b, editText);
}

INSTANTIATE_TEST_SUITE_P(Edits, FocusRulesGui, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.legend); });

// The comments are a page of the editor, not a dialog: both edits keep what was typed once the
// user leaves them.
TEST(CommentsPageFocusGui, LeavingTheCommentEditsKeepsTheirTexts) {
    Bench b;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Comments", wxDefaultPosition, wxSize(640, 400));
    CCommentsPage page(b.model);
    {
        vt::CDialogViewWx view(frame, page, true);
        ASSERT_TRUE(view.Valid());
        view.Initialise(g_wordTable);
        frame->Show();
        vt_test::WaitUntilMapped(frame);
        vt_test::PumpEvents();
        TypeAndLeave(frame, dynamic_cast<wxTextCtrl*>(view.Control(CCommentsPage::kShortEdit)), "PUMP 7");
        TypeAndLeave(frame, dynamic_cast<wxTextCtrl*>(view.Control(CCommentsPage::kLongEdit)), "Night flow");
        EXPECT_STREQ(b.model.GetShortComment(), "PUMP 7");
        std::array<char, 260> text{};
        b.model.GetLongCommentText(text.data(), static_cast<int>(text.size()));
        EXPECT_STREQ(text.data(), "Night flow");
    }
    frame->Destroy();
    vt_test::PumpEvents(3);
}

}  // namespace
