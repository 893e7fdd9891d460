// The upload sessions in the exchange dialog for real under Xvfb: an upload to the simulated
// logger on a pseudo-terminal through the dialog's own link window, with a screenshot of the
// dialog while it writes, and a memory upload whose choice has nothing to write.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "comms/comms_dlg.h"
#include "comms/comms_errors.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_messages.h"
#include "e2e/sim_process.h"
#include "gui/exchange_gui_fixture.h"
#include "link/link_request.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"

namespace {

class UploadGui : public vt_test::ExchangeGuiTest<UploadOptions> {};

TEST_F(UploadGui, UploadThroughTheDialogWithScreenshot) {
    e2e::SimProcess sim({"--type", "52", "--link", std::string(folder / "ports/com1"), "--baud", "115200"});
    ASSERT_FALSE(sim.Path().empty());
    record.loggerType = 52;
    model.ApplyLoggerType(52, 0);
    CUploadDlg dlg(&options, &record, &model);
    CCommsWindowsWx windows;
    dlg.SetWindows(&windows);
    vt::CDialogViewWx view(nullptr, dlg);
    ASSERT_TRUE(view.Valid());
    view.Initialise(g_wordTable);
    view.Dialog()->Show();
    vt_test::WaitUntilMapped(view.Dialog());
    EXPECT_EQ(view.Dialog()->GetTitle(), "word 843");
    EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "word 479");
    // Once the first block goes out the status names it.
    ASSERT_TRUE(vt_test::PumpUntil([&] { return view.GetText(CCommsDlg::kStatus) != "word 479"; }, 30000));
    vt_test::SmokeTestDialog(view.Dialog(), "res/comms_dlg.xrc", "upload_dlg");
    ASSERT_TRUE(vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 90000))
        << "the upload did not end";
    EXPECT_EQ(view.EndedWith(), CCommsDlg::kIdOk);
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_GT(dlg.WritesDone(), 0);
    dlg.EndExchange();
}

TEST_F(UploadGui, MemoryUploadWithNothingToWriteSaysSo) {
    e2e::SimProcess sim({"--type", "14", "--link", std::string(folder / "ports/com1"), "--baud", "115200"});
    ASSERT_FALSE(sim.Path().empty());
    record.loggerType = 14;
    model.ApplyLoggerType(14, 0);
    options.levels = options.alarmEntries = options.comments = 0;
    CMemoryUploadDlg dlg(&options, &record, &model);
    EXPECT_EQ(RunCommsDialogWx(nullptr, dlg), CCommsDlg::kIdCancel);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, kNothingWrittenText);
}

// An upload that is aborted after a write has gone out may have left part of the new
// configuration in the logger: its message says so and that a download shows what the logger
// holds. Aborted before any write, the message is the link's alone. On the wx dialog, against
// the simulated logger.
// Loggers of types 11, 49, 53 and 66 have no command set for an upload: the upload reads the
// information block, writes nothing, ends as not done and says that nothing was written.
TEST_F(UploadGui, AnUploadToATypeWithoutACommandSetWritesNothingAndSaysSo) {
    for (const int type : {11, 49, 53, 66}) {
        SCOPED_TRACE(type);
        ui.Clear();
        e2e::SimProcess sim({"--type", std::to_string(type), "--link", std::string(folder / "ports/com1"),
                             "--baud", "115200"});
        ASSERT_FALSE(sim.Path().empty());
        record.loggerType = static_cast<std::uint8_t>(type);
        model.ApplyLoggerType(record.loggerType, 0);
        options = UploadOptions{};
        options.levels = options.telephones = options.comments = options.alarmEntries = options.profiles = 1;
        CUploadDlg dlg(&options, &record, &model);
        EXPECT_EQ(RunCommsDialogWx(nullptr, dlg), CCommsDlg::kIdCancel);
        EXPECT_EQ(dlg.WritesStarted(), 0);
        ASSERT_EQ(ui.Boxes().size(), 1u);
        EXPECT_EQ(ui.Boxes()[0].text, kNothingWrittenText);
    }
}

TEST_F(UploadGui, AnUploadAbortedAfterAWriteSaysThePartMayBeInTheLogger) {
    struct Case {
        const char* legend;
        int type;  // 14: the memory upload session
        bool afterAWrite;
        std::string message;
    };
    const std::string cancelled = "word " + std::to_string(LinkResultWord(LINK_CANCELLED));
    const std::string partly = cancelled + "\n\nword " + std::to_string(kWordPartlyWritten);
    const Case cases[] = {
        {"aborted while the information block is read", 1, false, cancelled},
        {"aborted after the first block was written", 1, true, partly},
        {"memory logger aborted after its alarm records were written", 14, true, partly},
    };
    vt_test::NumberedWordTable(words, kOwnWordList.first + kOwnWordList.count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        e2e::SimProcess sim({"--type", std::to_string(c.type), "--link", std::string(folder / "ports/com1"),
                             "--baud", "115200"});
        ASSERT_FALSE(sim.Path().empty());
        record.loggerType = static_cast<std::uint8_t>(c.type);
        model.ApplyLoggerType(record.loggerType, 0);
        options = UploadOptions{};
        options.levels = options.telephones = options.comments = options.alarmEntries = options.profiles = 1;
        std::unique_ptr<CCommsDlg> dlg;
        std::function<int()> writesDone, writesStarted;
        if (c.type == 14) {
            auto* memory = new CMemoryUploadDlg(&options, &record, &model);
            writesDone = [memory] { return memory->WritesDone(); };
            writesStarted = [memory] { return memory->WritesStarted(); };
            dlg.reset(memory);
        } else {
            auto* upload = new CUploadDlg(&options, &record, &model);
            writesDone = [upload] { return upload->WritesDone(); };
            writesStarted = [upload] { return upload->WritesStarted(); };
            dlg.reset(upload);
        }
        CCommsWindowsWx windows;
        dlg->SetWindows(&windows);
        vt::CDialogViewWx view(nullptr, *dlg);
        ASSERT_TRUE(view.Valid());
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        vt_test::WaitUntilMapped(view.Dialog());
        if (c.afterAWrite) {
            ASSERT_TRUE(vt_test::PumpUntil([&] { return writesDone() >= 1; }, 60000))
                << "nothing was written";
        }
        dlg->OnCancel(view);
        ASSERT_TRUE(vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 60000));
        EXPECT_EQ(view.EndedWith(), CCommsDlg::kIdCancel);
        EXPECT_EQ(writesStarted() > 0, c.afterAWrite);
        ASSERT_EQ(ui.Boxes().size(), 1u);
        EXPECT_EQ(ui.Boxes()[0].text, c.message);
        dlg->EndExchange();
    }
}

}  // namespace
