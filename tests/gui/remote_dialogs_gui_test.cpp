// The sample-rate and remote programming dialogs for real under Xvfb: the smoke test of each
// template with its words, the rate list driven by a real selection event, the remote dialog
// in both modes, and screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/dialog.h>

#include <filesystem>
#include <functional>

#include "logger/alarm_config.h"
#include "platform/services.h"
#include "remote/fake_net.h"
#include "remote/internet_delivery.h"
#include "remote/remote_program_dialog.h"
#include "remote/sms_sample_rate_dialog.h"
#include "suite/com_port_list.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"

namespace {

using vt_test::ShowingUi;

class RemoteDialogsGui : public ::testing::Test {
protected:
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    remote_test::ScopedWords words{{0, "OK"},
                                   {1, "Cancel"},
                                   {193, "seconds"},
                                   {194, "minutes"},
                                   {665, "hours"},
                                   {961, "Remote programming by SMS"},
                                   {962, "The settings were queued as SMS messages."},
                                   {963, "The polling program sends them"},
                                   {964, "when it next runs with its SMS modem."},
                                   {972, "Logger sample rate"},
                                   {973, "Alarm levels are sent in logger units,"},
                                   {974, "which depend on the logger's sample rate."},
                                   {975, "The rate proposed is the one last logged."},
                                   {976, "Confirm it or choose another."},
                                   {977, "Sample rate:"},
                                   {1041, "Sending the command file"},
                                   {1042, "Posting to the web service"},
                                   {1043, "or, failing that, by FTP"},
                                   {1044, "The command file could not be sent."},
                                   {1046, "Remote programming over the internet"},
                                   {1047, "The command file was written"},
                                   {1048, "and handed to the web service."},
                                   {1049, ""}};
    ShowingUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

TEST_F(RemoteDialogsGui, SampleRateDialogListsTheRatesAndTakesTheUsersChoice) {
    CSmsSampleRateDlg dlg("Z1", "L7");
    dlg.SetDataFolder(folder.Path().string());
    ui.check = [&](vt::CDialogViewWx& view) {
        auto* combo = dynamic_cast<wxBitmapComboBox*>(view.Control(CSmsSampleRateDlg::kRateCombo));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 23u);
        EXPECT_EQ(combo->GetStringSelection(), "15 minutes") << "no logged data: 900 s";
        EXPECT_EQ(combo->GetString(22), "24 hours");
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Logger sample rate");
        vt_test::SmokeTestDialog(view.Dialog(), "res/sms_sample_rate_dlg.xrc", "sms_sample_rate");
        // The user picks 2 hours.
        combo->SetSelection(18);
        wxCommandEvent pick(wxEVT_COMBOBOX, CSmsSampleRateDlg::kRateCombo);
        pick.SetEventObject(combo);
        pick.SetInt(18);
        combo->GetEventHandler()->ProcessEvent(pick);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        view.Control(vt::kIdOk)->GetEventHandler()->ProcessEvent(ok);
        vt_test::PumpEvents();
    };
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, dlg), vt::kIdOk);
    EXPECT_EQ(dlg.GetSampleRate(), 7200);
}

class RemoteProgramGui : public RemoteDialogsGui {
protected:
    RemoteProgramGui() {
        config.GetRecord().SetText(SuiteConfigRecord::dataFolder, (folder.Path() / "data").string());
        folder.Sub("data/allusers");
        model.ApplyLoggerType(1, 0);
        SetRecordText(session.loggerNumber, "+447700900123");
        SetRecordText(session.uploadUrl, "http://web.example");
    }
    CSuiteConfig config{ComPortSources{folder.Path().string(), "/nonexistent"}};
    CAlarmConfig model;
    UploadOptions options;
    SessionRecord session;
    remote_test::FakeHttp http;
    remote_test::FakeFtp ftp;
    CCommandFileSender sender{http, ftp, {}};
};

TEST_F(RemoteProgramGui, SmsModeTellsWhatWasQueued) {
    session.connectionType = kConnectionSms;
    CRemoteProgramDlg dlg(&options, &session, &model, 900, 0);
    dlg.SetConfig(&config);
    ui.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Remote programming by SMS");
        EXPECT_EQ(view.GetText(CRemoteProgramDlg::kLine2), "The polling program sends them");
        vt_test::SmokeTestDialog(view.Dialog(), "res/remote_program_dlg.xrc", "remote_program_sms");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        view.Control(vt::kIdOk)->GetEventHandler()->ProcessEvent(ok);
        vt_test::PumpEvents();
    };
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, dlg), vt::kIdOk);
    EXPECT_EQ(dlg.Outcome(), RemoteProgramOutcome::Queued);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data/allusers/remoterequest.001"));
}

TEST_F(RemoteProgramGui, InternetModeTellsHowTheSendEndedAndAFailureClosesIt) {
    session.connectionType = kConnectionInternet;
    CRemoteProgramDlg sent(&options, &session, &model, 900, 0);
    sent.SetConfig(&config);
    sent.SetSender(&sender);
    // While the file is being sent the senders' texts show; once the server has taken it, the
    // dialog reads as the internet mode's result, on the window the user sees.
    std::vector<std::string> whileSending;
    http.whilePosting = [&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window)) {
                whileSending.push_back(dialog->GetTitle().ToStdString());
                if (wxWindow* line = dialog->FindWindow(CRemoteProgramDlg::kLine1))
                    whileSending.push_back(line->GetLabel().ToStdString());
            }
    };
    ui.check = [&](vt::CDialogViewWx& view) {
        const struct {
            int control;
            const char* text;
        } lines[] = {
            {vt::kDialogCaption, "Remote programming over the internet"},
            {CRemoteProgramDlg::kLine1, "The command file was written"},
            {CRemoteProgramDlg::kLine2, "and handed to the web service."},
            {CRemoteProgramDlg::kLine3, ""},
        };
        for (const auto& line : lines) EXPECT_EQ(view.GetText(line.control), line.text) << line.control;
        EXPECT_FALSE(view.EndedWith().has_value());
        vt_test::SmokeTestDialog(view.Dialog(), "res/remote_program_dlg.xrc", "remote_program_internet");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        view.Control(vt::kIdOk)->GetEventHandler()->ProcessEvent(ok);
        vt_test::PumpEvents();
    };
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, sent), vt::kIdOk);
    EXPECT_EQ(sent.Outcome(), RemoteProgramOutcome::Sent);
    ASSERT_EQ(http.posts.size(), 1u);
    EXPECT_EQ(whileSending,
              (std::vector<std::string>{"Sending the command file", "Posting to the web service"}));
    http.whilePosting = nullptr;

    http.reply = {true, 500, "", ""};
    ftp.refuseLogin = true;
    SetRecordText(session.ftpHost, "ftp.example");
    CRemoteProgramDlg failed(&options, &session, &model, 900, 0);
    failed.SetConfig(&config);
    failed.SetSender(&sender);
    ui.check = [](vt::CDialogViewWx& view) {
        vt_test::PumpEvents();
        EXPECT_EQ(view.EndedWith(), vt::kIdCancel);
    };
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, failed), vt::kIdCancel) << "closed by itself";
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"The command file could not be sent."});
}

}  // namespace
