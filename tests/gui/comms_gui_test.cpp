// The exchange dialog for real under Xvfb: the template with its words, the progress bar in
// place of its placeholder, a download from the simulated logger on a pseudo-terminal through
// the dialog's own link window, and the end posted when the port cannot be opened.
#include <gtest/gtest.h>
#include <wx/animate.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "comms/comms_dlg.h"
#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "e2e/sim_process.h"
#include "gui/exchange_gui_fixture.h"
#include "link/segment_progress_bar_ctrl.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/picture_compare.h"
#include "support/scratch_folder.h"

namespace {

class CommsGui : public vt_test::ExchangeGuiTest<DownloadOptions> {
protected:
    void SetUp() override {
        ExchangeGuiTest::SetUp();
        record.loggerType = 1;
        options.levels = options.comments = options.alarmEntries = 0;
    }
};

TEST_F(CommsGui, DownloadThroughTheDialogWithScreenshot) {
    e2e::SimProcess sim({"--type", "1", "--link", std::string(folder / "ports/com1"), "--baud", "115200"});
    ASSERT_FALSE(sim.Path().empty());
    CDownloadDlg dlg(&options, &record, &model);
    CCommsWindowsWx windows;
    dlg.SetWindows(&windows);
    vt::CDialogViewWx view(nullptr, dlg);
    ASSERT_TRUE(view.Valid());
    view.Initialise(g_wordTable);
    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());

    // The bar took the placeholder's place; the link window is hidden and named.
    EXPECT_FALSE(view.Control(CCommsDlg::kBarPlaceholder)->IsShown());
    wxWindow* comms = view.Dialog()->FindWindowByName("Comms", view.Dialog());
    ASSERT_NE(comms, nullptr);
    EXPECT_FALSE(comms->IsShown());
    CSegmentProgressBar* bar = nullptr;
    for (wxWindow* child : view.Dialog()->GetChildren())
        if (auto* b = dynamic_cast<CSegmentProgressBar*>(child)) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPosition(), view.Control(CCommsDlg::kBarPlaceholder)->GetPosition());

    EXPECT_EQ(view.GetText(CCommsDlg::kAbort), "word 519");
    EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "word 479");
    EXPECT_EQ(view.Dialog()->GetTitle(), "word 842");
    vt_test::SmokeTestDialog(view.Dialog(), "res/comms_dlg.xrc", "comms_dlg");

    ASSERT_TRUE(vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 60000))
        << "the download did not end";
    EXPECT_EQ(view.EndedWith(), CCommsDlg::kIdOk);
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_EQ(model.GetLoggerType(), 1);
    dlg.EndExchange();
}

// Half-way through the long profile read of an ASCII logger at 9600 baud: the session's icons
// (from the logger, to the computer), the animation playing, the bar moving and the time left;
// then Abort ends the exchange as cancelled.
TEST_F(CommsGui, MidDownloadShowsTheSessionTheAnimationAndTheTimeLeft) {
    vt_test::LoadEnglishWords(words);
    e2e::SimProcess sim({"--type", "1", "--link", std::string(folder / "ports/com1"), "--baud", "9600"});
    ASSERT_FALSE(sim.Path().empty());
    record.baudRate = 9600;
    options.telephones = 0;
    options.profiles = 1;
    CDownloadDlg dlg(&options, &record, &model);
    CCommsWindowsWx windows;
    dlg.SetWindows(&windows);
    vt::CDialogViewWx view(nullptr, dlg);
    ASSERT_TRUE(view.Valid());
    view.Initialise(g_wordTable);
    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());

    const auto shows = [&](int control, int icon) {
        return vt_test::SamePicture(static_cast<wxStaticBitmap*>(view.Control(control))->GetBitmap(),
                                    LoadIconPicture(icon, 32));
    };
    EXPECT_TRUE(shows(CCommsDlg::kLeftIcon, 219));
    EXPECT_TRUE(shows(CCommsDlg::kRightIcon, 218));
    auto* animation = static_cast<wxAnimationCtrl*>(view.Control(CCommsDlg::kAnimation));
    ASSERT_TRUE(animation->GetAnimation().IsOk()) << "the animation did not load";
    EXPECT_EQ(animation->GetAnimation().GetSize(), wxSize(320, 32));
    EXPECT_TRUE(animation->IsPlaying());

    ASSERT_TRUE(vt_test::PumpUntil([&] { return !view.GetText(CCommsDlg::kTimeRemaining).empty(); }, 90000))
        << "no time left shown; status " << view.GetText(CCommsDlg::kStatus);
    EXPECT_TRUE(std::regex_match(view.GetText(CCommsDlg::kTimeRemaining), std::regex(R"(\d+ seconds)")))
        << view.GetText(CCommsDlg::kTimeRemaining);
    CSegmentProgressBar* bar = nullptr;
    for (wxWindow* child : view.Dialog()->GetChildren())
        if (auto* b = dynamic_cast<CSegmentProgressBar*>(child)) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_GT(bar->Model().Done(), 0);
    EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "comms_dlg_mid_download"));

    dlg.OnCancel(view);
    const auto aborted = std::chrono::steady_clock::now();
    ASSERT_TRUE(vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 60000));
    std::printf("Abort to the end of the dialog: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - aborted).count());
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(view.EndedWith(), CCommsDlg::kIdCancel);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, "The exchange was cancelled.");
    dlg.EndExchange();
}

TEST_F(CommsGui, PortThatCannotBeOpenedEndsTheModalRunFromItsInitialisation) {
    std::filesystem::create_symlink(folder / "no-such-terminal", folder / "ports/com1");
    // The words a user of the demo reads, so that the box's text can be read for its cause.
    CWordTable english;
    vt_test::LoadEnglishWords(english);
    CWordTable* const fixtureWords = g_wordTable;
    g_wordTable = &english;
    CDownloadDlg dlg(&options, &record, &model);
    // The end is asked for before the modal loop runs; it must still end the run.
    const int ended = RunCommsDialogWx(nullptr, dlg);
    g_wordTable = fixtureWords;
    EXPECT_EQ(ended, CCommsDlg::kIdCancel);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    // The port's link leads nowhere: the box says where it leads, not only that it was not found.
    EXPECT_NE(ui.Boxes()[0].text.find("The port COM1 leads to " + (folder / "no-such-terminal") +
                                      ", which is not there now"),
              std::string::npos)
        << ui.Boxes()[0].text;
}

}  // namespace
