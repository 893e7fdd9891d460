// Each exchange shows the icons of its session at the left and the right of the dialog: where
// the data come from and where they go.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms_fakes.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "support/fake_dialog_view.h"

using namespace commstest;

namespace {

// Download shows 219 and 218, while both upload dialogs show 221 and 220. Each case gets a fresh
// dialog and view, so icons set by one case cannot leak into the next.
TEST(SessionIcons, EachSessionShowsItsOwn) {
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    CAlarmConfig model;
    DownloadOptions download;
    UploadOptions upload;
    SessionRecord record;
    record.connectionType = 1;
    record.loggerType = 1;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCommsDlg>()> make;
        std::map<int, int> icons;
    };
    const Case cases[] = {
        {"download: from the logger to the computer",
         [&] { return std::make_unique<CDownloadDlg>(&download, &record, &model); },
         {{CCommsDlg::kLeftIcon, 219}, {CCommsDlg::kRightIcon, 218}}},
        {"upload: from the computer to the logger",
         [&] { return std::make_unique<CUploadDlg>(&upload, &record, &model); },
         {{CCommsDlg::kLeftIcon, 221}, {CCommsDlg::kRightIcon, 220}}},
        {"memory upload",
         [&] { return std::make_unique<CMemoryUploadDlg>(&upload, &record, &model); },
         {{CCommsDlg::kLeftIcon, 221}, {CCommsDlg::kRightIcon, 220}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        std::unique_ptr<CCommsDlg> dialog = c.make();
        // The link is attached before OnInitDialog, as in the other tests; the idle FakeLink only
        // lets the dialog start, and the icons are read from the view right after.
        dialog->AttachLink(std::make_unique<FakeLink>(), view);
        dialog->OnInitDialog(view);
        EXPECT_EQ(view.icons, c.icons);
    }
}

}  // namespace
