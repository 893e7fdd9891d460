// The configuration and upload options dialogs for real under Xvfb on a small suite folder:
// their templates and words, a site chosen through the location chooser and a link chosen in
// the combo, a number typed and confirmed with OK before its edit loses the focus, and the
// upload options of every connection method; screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/alarm_flows.h"
#include "editor/configuration_dialog.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/connection_choice.h"
#include "platform/services.h"
#include "remote/fake_net.h"
#include "remote/internet_delivery.h"
#include "suite/dialog_view_wx.h"
#include "suite/ftp_site_list.h"
#include "suite/record_fixtures.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suitelibs/location_select_dialog.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"
#include "support/small_suite.h"

namespace {

using rectest::Bytes;
using rectest::TaggedImage;
using L = editor::CLinkDialog;

void Press(vt::CDialogViewWx& view, int wxId) {
    wxCommandEvent press(wxEVT_BUTTON, wxId);
    press.SetEventObject(view.Dialog());
    view.Dialog()->GetEventHandler()->ProcessEvent(press);
}

// What the user does: picks the item of a combo whose data is `data`.
void ChooseByData(vt::CDialogViewWx& view, int control, std::intptr_t data) {
    auto* combo = dynamic_cast<wxBitmapComboBox*>(view.Control(control));
    ASSERT_NE(combo, nullptr);
    int index = -1;
    for (int i = 0; i < view.GetItemCount(control); ++i)
        if (view.GetItemData(control, i) == data) index = i;
    ASSERT_GE(index, 0) << "no item " << data << " in " << control;
    combo->SetSelection(index);
    wxCommandEvent changed(wxEVT_COMBOBOX, combo->GetId());
    changed.SetInt(index);
    changed.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(changed);
}

// A suite folder with two sites of the logger database and one FTP site.
class LinkDialogsGui : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1100);
        for (auto [n, t] : std::initializer_list<std::pair<int, const char*>>{
                 {0, "OK"},
                 {1, "Cancel"},
                 {477, "Pager number:"},
                 {578, "Invalid number %s"},
                 {846, "Choose a site"},
                 {883, "Options"},
                 {885, "Alarm levels, telephone numbers, comments"},
                 {886, "Alarm profiles"},
                 {889, "Alarm occurrences"},
                 {890, "Profile exceedances"},
                 {891, "Min/max data"},
                 {892, "Upload options"},
                 {893, "Options"},
                 {894, "Alarm levels, telephone numbers, comments"},
                 {895, "Alarm profiles"},
                 {946, "All channels"},
                 {947, "Whole logger"},
                 {951, "Logger"},
                 {952, "Zone..."},
                 {953, "Location..."},
                 {954, "Type:"},
                 {955, "Baud:"},
                 {956, "Connection:"},
                 {957, "Telephone number:"},
                 {958, "Pager number:"},
                 {1008, "Telephone number:"},
                 {1009, "SMS centre:"},
                 {1010, "Logger number:"},
                 {1017, "Enter new or load stored parameters"},
                 {1018, "Download alarm parameters"},
                 {1019, "Alarm report:"},
                 {1039, "Select FTP site"},
                 {1040, "Command target:"}})
            words_.SetWord(t, static_cast<int>(std::strlen(t)), n);
        g_wordTable = &words_;

        data_ = folder_.Sub("data").string();
        config_ = vt_test::WriteSmallSuite(folder_,
                                           {{"AB12007", 12, "Bridge street"}, {"AB12001", 56, "Mill lane"}});
        g_suiteConfig = config_.get();
        images_.LoadIcons();

        setup_.frameModel = &frameModel_;
        setup_.frameSession = &frameSession_;
        setup_.images = &images_;
        session_.loggerType = 56;
        session_.connectionType = kConnectionTelephone;
        session_.dialMode = kDialModem;
    }
    void TearDown() override {
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
    }

    CWordTable words_;
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    std::string data_;
    std::unique_ptr<CSuiteConfig> config_;
    CTypeImageList images_;
    CAlarmConfig frameModel_;
    SessionRecord frameSession_;
    editor::LinkDialogSetup setup_;
    SessionRecord session_;
    DownloadOptions download_;
    UploadOptions upload_;
    vt_test::ShowingUi ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

TEST_F(LinkDialogsGui, ConfigurationChoosesASiteAndALink) {
    CConfigurationDlg dlg(setup_, &session_, &download_, editor::SiteTexts{});
    ui_.check = [&](vt::CDialogViewWx& view) {
        if (view.HasControl(CLocationSelectDlg::kLocationList)) {
            // The location chooser: the site "007" (listed second, after "001").
            auto* locations = dynamic_cast<wxListCtrl*>(view.Control(CLocationSelectDlg::kLocationList));
            ASSERT_NE(locations, nullptr);
            ASSERT_EQ(locations->GetItemCount(), 2);
            locations->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            vt_test::PumpEvents();
            Press(view, wxID_OK);
            return;
        }
        EXPECT_FALSE(view.IsEnabled(CConfigurationDlg::kLoadRadio)) << "no site yet";
        Press(view, L::kSiteButton);
        vt_test::PumpEvents();
        EXPECT_EQ(view.GetText(L::kZoneIdText), "AB12");
        EXPECT_EQ(view.GetText(L::kLocationIdText), "007");
        EXPECT_EQ(view.GetText(L::kLocationText), "Bridge street");
        EXPECT_TRUE(view.IsEnabled(CConfigurationDlg::kLoadRadio));
        EXPECT_EQ(view.GetItemData(L::kTypeCombo, view.GetSelection(L::kTypeCombo)), 12);
        // The link: SMS, with the logger's number typed and Enter pressed at once.
        ChooseByData(view, L::kConnectionCombo, 5);
        EXPECT_EQ(view.GetText(L::kSecondLabel), "Logger number:");
        EXPECT_FALSE(view.IsEnabled(L::kNumberEdit));
        dynamic_cast<wxTextCtrl*>(view.Control(L::kSecondEdit))->SetValue("+44 7700 900123");
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "configuration_site_sms"));
        Press(view, wxID_OK);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    EXPECT_EQ(session_.loggerType, 12);
    EXPECT_EQ(session_.connectionType, kConnectionSms);
    EXPECT_EQ(RecordText(session_.loggerNumber), "+447700900123");
    EXPECT_EQ(std::string(frameModel_.GetLocationId()), "007") << "the main frame's site";
}

// One screenshot per test, so that each runs in a process of its own and its screenshot shows
// the dialog as the test left it.
TEST_F(LinkDialogsGui, ConfigurationTemplate) {
    CConfigurationDlg dlg(setup_, &session_, &download_,
                          editor::SiteTexts{"AB12", "North", "001", "Mill lane"});
    ui_.check = [&](vt::CDialogViewWx& view) {
        vt_test::SmokeTestDialog(view.Dialog(), "res/configuration_dlg.xrc", "configuration");
        Press(view, wxID_CANCEL);
    };
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdCancel);
}

TEST_F(LinkDialogsGui, ConfigurationRefusesAMistypedNumberInOk) {
    CConfigurationDlg dlg(setup_, &session_, &download_,
                          editor::SiteTexts{"AB12", "North", "001", "Mill lane"});
    ui_.check = [&](vt::CDialogViewWx& view) {
        dynamic_cast<wxTextCtrl*>(view.Control(L::kNumberEdit))->SetValue("01x 23");
        Press(view, wxID_OK);
        EXPECT_EQ(view.EndedWith(), std::nullopt) << "the dialog stays open";
        Press(view, wxID_CANCEL);
    };
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdCancel);
    EXPECT_EQ(RecordText(session_.telephone), "");
}

// What the user does: types a number into an edit.
void TypeInto(vt::CDialogViewWx& view, int edit, const char* text) {
    auto* box = dynamic_cast<wxTextCtrl*>(view.Control(edit));
    ASSERT_NE(box, nullptr);
    box->SetValue(text);
}

// What the user does: leaves an edit, which tells the dialog that it lost the focus.
void Leave(vt::CDialogViewWx& view, int edit) {
    wxWindow* box = view.Control(edit);
    ASSERT_NE(box, nullptr);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, box->GetId());
    lost.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(lost);
}

// Both link dialogs on their real windows: the number first shown, typed again after another
// one, is what OK stores; a number still refused in OK shows its box again and gets the focus.
TEST_F(LinkDialogsGui, OkStoresWhatTheNumberEditsShowAndRefusesWithABoxAndTheFocus) {
    struct Case {
        const char* legend;
        bool upload;
        bool leaveLast;  // false: Enter pressed OK while the edit had the focus
    };
    const Case cases[] = {
        {"configuration, left", false, true},
        {"configuration, Enter", false, false},
        {"upload options, left", true, true},
        {"upload options, Enter", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        SetRecordText(session_.telephone, "0123456");
        ui_.boxes.clear();
        const editor::SiteTexts site{"AB12", "North", "001", "Mill lane"};
        std::unique_ptr<L> dlg;
        if (c.upload)
            dlg = std::make_unique<CUploadOptionsDlg>(setup_, &session_, &upload_, true, site);
        else
            dlg = std::make_unique<CConfigurationDlg>(setup_, &session_, &download_, site);
        ui_.check = [&](vt::CDialogViewWx& view) {
            ASSERT_EQ(view.GetText(L::kNumberEdit), "0123456");
            TypeInto(view, L::kNumberEdit, "999");
            Leave(view, L::kNumberEdit);
            TypeInto(view, L::kNumberEdit, "0123456");
            if (c.leaveLast) Leave(view, L::kNumberEdit);

            // A refused pager number: its box as the edit is left, and again in each OK,
            // which puts the focus back into the edit.
            view.Control(vt::kIdCancel)->SetFocus();
            vt_test::PumpEvents();
            TypeInto(view, L::kSecondEdit, "77x");
            Leave(view, L::kSecondEdit);
            ASSERT_EQ(ui_.boxes.size(), 1u);
            for (std::size_t boxes = 2; boxes <= 3; ++boxes) {
                Press(view, wxID_OK);
                vt_test::PumpEvents();
                EXPECT_EQ(view.EndedWith(), std::nullopt) << "the dialog stays open";
                EXPECT_EQ(ui_.boxes.size(), boxes) << "OK says why it does not close";
                EXPECT_EQ(wxWindow::FindFocus(), view.Control(L::kSecondEdit));
            }
            for (const std::string& box : ui_.boxes) EXPECT_EQ(box, "Invalid number 77x");
            TypeInto(view, L::kSecondEdit, "77");
            Press(view, wxID_OK);
        };
        ASSERT_EQ(dlg->DoModal(nullptr), vt::kIdOk);
        EXPECT_EQ(RecordText(session_.telephone), "0123456") << "the number the edit shows";
        EXPECT_EQ(RecordText(session_.pager), "77");
    }
}

// Boxes as the window system shows them: the box takes the focus, so the window that had it
// (an edit) hears that it lost the focus while the box is up. Dialogs run as in ShowingUi.
class FocusTakingUi final : public vt::IUiServices {
public:
    explicit FocusTakingUi(vt_test::ShowingUi& dialogs) : dialogs_(dialogs) {}
    vt::BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption,
                             vt::BoxIcon icon, vt::BoxButtons buttons) override {
        // Only the first box takes the focus from the window; a box over a box takes it from
        // the box below.
        ++shown_;
        if (wxWindow* focus = wxWindow::FindFocus(); focus != nullptr && shown_ == 1) Leave(*focus);
        const vt::BoxAnswer answer = dialogs_.MessageBox(owner, text, caption, icon, buttons);
        --shown_;
        return answer;
    }
    int RunDialog(void* owner, vt::CDialogLogic& logic) override { return dialogs_.RunDialog(owner, logic); }

private:
    static void Leave(wxWindow& window) {
        wxFocusEvent lost(wxEVT_KILL_FOCUS, window.GetId());
        lost.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(lost);
    }
    vt_test::ShowingUi& dialogs_;
    int shown_ = 0;
};

// Enter in an edit that holds a refused number: OK shows the box once, though the edit loses
// the focus to that very box.
TEST_F(LinkDialogsGui, EnterOnARefusedNumberShowsOneBox) {
    FocusTakingUi boxes(ui_);
    vt::ScopedServices focusTaking{nullptr, nullptr, &boxes};
    CConfigurationDlg dlg(setup_, &session_, &download_,
                          editor::SiteTexts{"AB12", "North", "001", "Mill lane"});
    ui_.check = [&](vt::CDialogViewWx& view) {
        view.Control(L::kSecondEdit)->SetFocus();
        vt_test::PumpEvents();
        ASSERT_EQ(wxWindow::FindFocus(), view.Control(L::kSecondEdit));
        TypeInto(view, L::kSecondEdit, "77x");
        Press(view, wxID_OK);
        vt_test::PumpEvents();
        EXPECT_EQ(ui_.boxes, std::vector<std::string>{"Invalid number 77x"});
        EXPECT_EQ(wxWindow::FindFocus(), view.Control(L::kSecondEdit));
        Press(view, wxID_CANCEL);
    };
    EXPECT_EQ(dlg.DoModal(nullptr), vt::kIdCancel);
}

// The upload options of each connection method of the two logger types.
struct UploadCase {
    const char* screen;
    std::uint8_t type;
    int code;
    bool numberEnabled, secondShown, baudEnabled, ftpShown;
};

class UploadOptionsGui : public LinkDialogsGui, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadOptionsGui, ForEachConnection) {
    const UploadCase& c = GetParam();
    session_.loggerType = c.type;
    // What remote programming needs, so that OK closes the dialog on every connection.
    SetRecordText(session_.loggerNumber, "07700900456");
    SetRecordText(session_.ftpHost, "ftp.north.example");
    CUploadOptionsDlg dlg(setup_, &session_, &upload_, true,
                          editor::SiteTexts{"AB12", "North", "001", "Mill lane"});
    ui_.check = [&](vt::CDialogViewWx& view) {
        ChooseByData(view, L::kConnectionCombo, c.code);
        EXPECT_EQ(view.IsEnabled(L::kNumberEdit), c.numberEnabled);
        EXPECT_EQ(view.IsShown(L::kSecondEdit), c.secondShown);
        EXPECT_EQ(view.IsEnabled(L::kBaudCombo), c.baudEnabled);
        EXPECT_EQ(view.IsShown(CUploadOptionsDlg::kFtpButton), c.ftpShown);
        vt_test::SmokeTestDialog(view.Dialog(), "res/upload_options_dlg.xrc", c.screen);
        Press(view, wxID_OK);
    };
    ASSERT_EQ(dlg.DoModal(nullptr), vt::kIdOk);
    EXPECT_EQ(EncodeConnectionChoice(session_.connectionType, session_.dialMode), c.code);
}

// Remote programming through the upload flow on the real windows, as the user meets it: OK
// without where the command goes or which logger it is for says what is missing, keeps the
// dialog open with the focus where it is given, and nothing is written or sent; once it is
// given, OK lets the upload go.
TEST_F(LinkDialogsGui, RemoteUploadWithoutItsDestinationOrLoggerNumberSaysWhatIsMissing) {
    vt_test::LoadEnglishWords(words_);
    folder_.Sub("data/allusers");
    const struct {
        const char* legend;
        std::uint8_t connection;
        const char* loggerNumber;
        const char* ftpHost;
        const char* message;
        int mendAt;
    } cases[] = {
        {"internet without a destination", kConnectionInternet, "07700900456", "",
         "There is no destination for the command file: choose an FTP site.", CUploadOptionsDlg::kFtpButton},
        {"internet without a logger number", kConnectionInternet, "", "ftp.north.example",
         "There is no logger number: enter the number of the logger to program.", L::kSecondEdit},
        {"SMS with a number of no digit", kConnectionSms, "+", "",
         "There is no logger number: enter the number of the logger to program.", L::kSecondEdit},
    };
    const auto commandFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            if (entry.path().filename().string().starts_with("Upload")) names.push_back(entry.path());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.boxes.clear();
        std::filesystem::remove(data_ + "/allusers/remoterequest.001");
        // The demo's internet site as the main frame holds it: a type 12 logger.
        frameModel_.ApplyLoggerType(12, 0);
        frameModel_.SetSite("AB12", "North", "007", "Bridge street");
        frameSession_ = {};
        frameSession_.loggerType = 12;
        frameSession_.connectionType = c.connection;
        SetRecordText(frameSession_.loggerNumber, c.loggerNumber);
        SetRecordText(frameSession_.ftpHost, c.ftpHost);
        remote_test::FakeHttp http;
        remote_test::FakeFtp ftp;
        CCommandFileSender sender(http, ftp, {});
        editor::FlowRunners runners;
        runners.selectFtpSite = [] { return 0; };
        runners.sender = &sender;
        editor::CAlarmFlows flows({frameModel_, frameSession_, download_, upload_}, std::move(runners),
                                  nullptr, config_.get());
        flows.SetDataFolder(data_);
        flows.SetServices(&images_, nullptr);
        int optionsShown = 0;
        ui_.check = [&](vt::CDialogViewWx& view) {
            if (!view.HasControl(CUploadOptionsDlg::kFtpButton)) {
                // The sample-rate question, then the remote programming dialog.
                if (!view.EndedWith()) Press(view, wxID_OK);
                return;
            }
            ++optionsShown;
            Press(view, wxID_OK);
            vt_test::PumpEvents();
            ASSERT_EQ(view.EndedWith(), std::nullopt) << "the dialog stays open";
            EXPECT_EQ(ui_.boxes, std::vector<std::string>{c.message});
            EXPECT_EQ(wxWindow::FindFocus(), view.Control(c.mendAt)) << "the focus is where it is given";
            EXPECT_EQ(commandFiles(), std::vector<std::string>{}) << "nothing is written";
            EXPECT_FALSE(std::filesystem::exists(data_ + "/allusers/remoterequest.001")) << "nothing queued";
            EXPECT_TRUE(http.posts.empty() && ftp.logins.empty()) << "nothing sent";
            if (c.mendAt == CUploadOptionsDlg::kFtpButton) {
                EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "upload_options_no_destination"));
                Press(view, CUploadOptionsDlg::kFtpButton);
            } else {
                TypeInto(view, L::kSecondEdit, "07700 900456");
            }
            Press(view, wxID_OK);
        };
        EXPECT_TRUE(flows.RunUploadFlow(true)) << "once given, the upload goes";
        EXPECT_EQ(optionsShown, 1);
        EXPECT_EQ(ui_.boxes.size(), 1u) << "no other message";
        EXPECT_EQ(commandFiles(), std::vector<std::string>{}) << "no command file is left";
        if (c.connection == kConnectionSms) {
            EXPECT_TRUE(std::filesystem::exists(data_ + "/allusers/remoterequest.001"));
        } else {
            ASSERT_EQ(ftp.files.size(), 1u);
            EXPECT_TRUE(ftp.files.begin()->first.starts_with("upload/Upload07700900456_"))
                << ftp.files.begin()->first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Connections, UploadOptionsGui,
    ::testing::Values(UploadCase{"upload_options", 56, 3, true, true, true, false},
                      UploadCase{"upload_options_pager", 56, 4, true, true, true, false},
                      UploadCase{"upload_options_type2", 56, 2, true, true, true, false},
                      UploadCase{"upload_options_type4", 56, 6, false, true, true, false},
                      UploadCase{"upload_options_cable", 56, 0, false, true, true, false},
                      UploadCase{"upload_options_sms", 12, 5, false, true, false, false},
                      UploadCase{"upload_options_internet", 12, 8, false, true, false, true}),
    [](const ::testing::TestParamInfo<UploadCase>& info) { return std::string(info.param.screen); });

}  // namespace
