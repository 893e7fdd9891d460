// The suite libraries' dialogs for real under Xvfb, each opened through the library's own
// function on a small suite folder: the smoke test of each template, the logger-type pictures
// of the location list, the chosen location coming back through real list events, and
// screenshots for a reviewer.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <functional>

#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/ftp_site_list.h"
#include "suite/logger_type_table.h"
#include "suite/office_names.h"
#include "suite/record_fixtures.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suitelibs/ftp_site_select_dialog.h"
#include "suitelibs/location_select_dialog.h"
#include "suitelibs/suite_libraries.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"
#include "support/small_suite.h"

namespace {

using rectest::Bytes;
using rectest::TaggedImage;

class SuiteLibsGui : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = folder_.Sub("data").string();
        config_ = vt_test::WriteSmallSuite(
            folder_, {{"AB12007", 56, "Bridge street"}, {"AB12001", 56, "Bridge street"}});
        g_suiteConfig = config_.get();
    }
    void TearDown() override { g_suiteConfig = nullptr; }

    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    std::string data_;
    std::unique_ptr<CSuiteConfig> config_;
    vt_test::ShowingUi ui_;
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
};

void Press(vt::CDialogViewWx& view, int wxId) {
    wxCommandEvent press(wxEVT_BUTTON, wxId);
    press.SetEventObject(view.Dialog());
    view.Dialog()->GetEventHandler()->ProcessEvent(press);
}

// One dialog per test, so that each runs in a process of its own and its screenshot shows it alone.
struct ConfigDialogCase {
    const char* xrc;
    const char* screen;
    int (*open)(CSuiteConfig*);
};

class SuiteLibsConfigGui : public SuiteLibsGui, public ::testing::WithParamInterface<ConfigDialogCase> {};

TEST_P(SuiteLibsConfigGui, TemplateAndCancel) {
    const ConfigDialogCase& c = GetParam();
    ui_.check = [&](vt::CDialogViewWx& view) {
        vt_test::SmokeTestDialog(view.Dialog(), c.xrc, c.screen);
        Press(view, wxID_CANCEL);
    };
    EXPECT_EQ(c.open(config_.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SuiteLibsConfigGui,
    ::testing::Values(
        ConfigDialogCase{"res/suitelib_general_dlg.xrc", "suitelib_general",
                         [](CSuiteConfig* c) { return AmbrelDLLDisplayVantrelSimple(c, nullptr, 0); }},
        ConfigDialogCase{"res/suitelib_advanced_dlg.xrc", "suitelib_advanced",
                         [](CSuiteConfig* c) { return AmbrelDLLDisplayVantrelAdvanced(c, nullptr, 0); }},
        ConfigDialogCase{"res/suitelib_dbpath_dlg.xrc", "suitelib_dbpath",
                         [](CSuiteConfig* c) { return AmbrelDLLDisplayDatabasePath(c, nullptr, 0); }}),
    [](const ::testing::TestParamInfo<ConfigDialogCase>& info) { return std::string(info.param.screen); });

TEST_F(SuiteLibsGui, FtpSiteTemplate) {
    ui_.check = [](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetItemCount(CFtpSiteSelectDlg::kSiteList), 1);
        vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_ftplist_dlg.xrc", "suitelib_ftplist");
        auto* list = dynamic_cast<wxListCtrl*>(view.Control(CFtpSiteSelectDlg::kSiteList));
        ASSERT_NE(list, nullptr);
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        vt_test::PumpEvents();
        EXPECT_TRUE(view.IsEnabled(vt::kIdOk)) << "the list's selection event reached the logic";
        Press(view, wxID_OK);
    };
    EXPECT_EQ(AmbrelDLLDisplayFTPList(nullptr), 0);
}

TEST_F(SuiteLibsGui, LocationTemplateShowsTypePicturesAndHandsBackTheSite) {
    CTypeImageList images;
    images.LoadIcons();
    COfficeNames offices(data_.c_str());
    ui_.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Location Select");
        auto* locations = dynamic_cast<wxListCtrl*>(view.Control(CLocationSelectDlg::kLocationList));
        ASSERT_NE(locations, nullptr);
        EXPECT_EQ(locations->GetImageList(wxIMAGE_LIST_SMALL), &images);
        ASSERT_EQ(locations->GetItemCount(), 2);
        wxListItem item;
        item.SetId(1);
        item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
        ASSERT_TRUE(locations->GetItem(item));
        EXPECT_EQ(item.GetText(), "007  Bridge street");
        EXPECT_EQ(item.GetImage(), GetLoggerTypeImage(56, true));
        vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_location_dlg.xrc", "suitelib_location");
        locations->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        vt_test::PumpEvents();
        Press(view, wxID_OK);
    };
    LocationChoice choice;
    std::int32_t flags = 0;
    EXPECT_EQ(TarrowDLLViewLocationSelect(nullptr, nullptr, "Location Select", config_.get(), &images,
                                          &offices, 0, &flags, &choice),
              1);
    EXPECT_EQ(choice.zoneId, "AB12");
    EXPECT_EQ(choice.locationId, "007");
    EXPECT_EQ(choice.locationText, "Bridge street");
}

}  // namespace
