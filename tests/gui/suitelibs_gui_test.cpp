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

namespace {

using rectest::Bytes;
using rectest::TaggedImage;

// Shows each dialog modeless with the generic view and hands it to the test.
class ShowingUi final : public vt::IUiServices {
public:
    vt::BoxAnswer MessageBox(void*, const std::string&, const std::string&, vt::BoxIcon,
                             vt::BoxButtons) override {
        return vt::BoxAnswer::Ok;
    }
    int RunDialog(void*, vt::CDialogLogic& logic) override {
        vt::CDialogViewWx view(nullptr, logic);
        EXPECT_TRUE(view.Valid());
        view.Initialise(nullptr);
        view.Dialog()->Show();
        vt_test::PumpEvents();
        check(view);
        vt_test::PumpEvents();
        return view.EndedWith().value_or(-1);
    }
    std::function<void(vt::CDialogViewWx&)> check;
};

class SuiteLibsGui : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = folder_.Sub("data").string();
        Bytes g0(150, 0);
        g0[0] = 1;
        std::memcpy(g0.data() + 1, data_.data(), data_.size());
        vt_test::WriteFile(folder_ / "corvane.cfg", TaggedImage().Record(64, 0, g0).Finish());
        Bytes record(12476, 0);
        record[0] = 56;
        std::memcpy(record.data() + 5584, "Bridge street", 13);
        rectest::StoreWriter(3.10f, 4, 3).Record("AB12007", record).Record("AB12001", record).Write(data_);
        Bytes rows(CFtpSiteList::kRecordSize, 0);
        std::memcpy(rows.data(), "ftp.north.example", 17);
        vt_test::WriteFile(data_ + "/cvftplist.000", TaggedImage().Record(84, 2, rows).Finish());
        std::filesystem::create_directories(folder_.Path() / "sys" / "class" / "tty");
        config_ = std::make_unique<CSuiteConfig>(ComPortSources{folder_.Path().string(), folder_ / "sys"});
        config_->Load();
        g_suiteConfig = config_.get();
    }
    void TearDown() override { g_suiteConfig = nullptr; }

    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    std::string data_;
    std::unique_ptr<CSuiteConfig> config_;
    ShowingUi ui_;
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
