// The suite libraries' dialogs for real under Xvfb, each opened through the library's own
// function on a small suite folder: the smoke test of each template, the logger-type pictures
// of the location list, the chosen location coming back through real list events, and
// screenshots for a reviewer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/choice.h>
#include <wx/listctrl.h>

#include <functional>

#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/dialog_view_wx.h"
#include "suite/fake_sysfs.h"
#include "suite/ftp_site_list.h"
#include "suite/logger_type_table.h"
#include "suite/office_names.h"
#include "suite/record_fixtures.h"
#include "suite/scoped_env.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suitelibs/ftp_site_select_dialog.h"
#include "suitelibs/location_select_dialog.h"
#include "suitelibs/serial_devices_dialog.h"
#include "suitelibs/suite_libraries.h"
#include "suitelibs/suite_settings_dialog.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/showing_ui.h"
#include "support/small_suite.h"

namespace {

using rectest::Bytes;
using rectest::TaggedImage;

// Fixture that writes a small suite into a scratch folder with two locations, and points
// g_suiteConfig at its configuration for the test.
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

// Unlike a click on a control, this sends the button event to the dialog's own handler with the
// dialog as the object. That lets any id, such as kLinkButton, reach the logic.
void Press(vt::CDialogViewWx& view, int wxId) {
    wxCommandEvent press(wxEVT_BUTTON, wxId);
    press.SetEventObject(view.Dialog());
    view.Dialog()->GetEventHandler()->ProcessEvent(press);
}

// One dialog per test, so that each runs in a process of its own and its screenshot shows it alone.
struct ConfigDialogCase {
    const char* xrc;
    const char* screen;
    // Opens the dialog through the library function; its result is checked after Cancel.
    int (*open)(CSuiteConfig*);
};

class SuiteLibsConfigGui : public SuiteLibsGui, public ::testing::WithParamInterface<ConfigDialogCase> {};

TEST_P(SuiteLibsConfigGui, TemplateAndCancel) {
    const ConfigDialogCase& c = GetParam();
    ui_.check = [&](vt::CDialogViewWx& view) {
        vt_test::SmokeTestDialog(view.Dialog(), c.xrc, c.screen);
        Press(view, wxID_CANCEL);
    };
    // Cancelling a settings dialog is expected to return 0.
    EXPECT_EQ(c.open(config_.get()), 0);
}

// Each case's screen name becomes its test name, so the names must stay distinct and valid as
// identifiers.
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
        // Selecting through the list control fires the list's own selection event on the next
        // pump; OK depends on it becoming enabled.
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
        // The list must use the very image list passed in, so the pointers are compared.
        EXPECT_EQ(locations->GetImageList(wxIMAGE_LIST_SMALL), &images);
        ASSERT_EQ(locations->GetItemCount(), 2);
        wxListItem item;
        item.SetId(1);
        item.SetMask(wxLIST_MASK_IMAGE | wxLIST_MASK_TEXT);
        ASSERT_TRUE(locations->GetItem(item));
        // The row text is the location number, two spaces, then the location's text.
        EXPECT_EQ(item.GetText(), "007  Bridge street");
        EXPECT_EQ(item.GetImage(), GetLoggerTypeImage(56, true));
        vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_location_dlg.xrc", "suitelib_location");
        locations->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        vt_test::PumpEvents();
        Press(view, wxID_OK);
    };
    LocationChoice choice;
    std::int32_t flags = 0;
    // The function returns 1 once a location is chosen, and fills `choice` from the selected row.
    EXPECT_EQ(TarrowDLLViewLocationSelect(nullptr, nullptr, "Location Select", config_.get(), &images,
                                          &offices, 0, &flags, &choice),
              1);
    EXPECT_EQ(choice.zoneId, "AB12");
    EXPECT_EQ(choice.locationId, "007");
    EXPECT_EQ(choice.locationText, "Bridge street");
}

// The serial devices of an office: a USB adapter (a fake sysfs and dev tree with its udev names)
// and a real pseudo-terminal, both named in a folder of links.
struct SerialOffice {
    // A fake USB tty is combined with a real pseudo-terminal. grantpt and unlockpt must succeed
    // before the terminal's slave path can be opened. Two links are made in a names folder beside
    // the work folder: one to the slave, and one with a udev-style name to the fake adapter node.
    SerialOffice() {
        vt_test::LoadEnglishWords(words);
        g_wordTable = &words;
        office.UsbTty("ttyUSB0", "1-1", "FT232R USB UART", "ff", "00", "00", "FTDI", "A50285BI");
        office.Node("ttyUSB0");
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        slave = ::ptsname(master);
        names = (office.work().parent_path() / "names").string();
        std::filesystem::create_directories(names);
        std::filesystem::create_symlink(slave, names + "/simulated-logger");
        adapter = names + "/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
        std::filesystem::create_symlink(office.dev() / "ttyUSB0", adapter);
    }
    // The global is reset before the master is closed, so no later test reads this office's words.
    ~SerialOffice() {
        g_wordTable = nullptr;
        ::close(master);
    }
    SerialDeviceSources Sources() const {
        // Returns the work, sys and dev roots plus the names folder as the one folder of links.
        return {office.work().string(), office.sys().string(), office.dev().string(), {names}};
    }
    CWordTable words;
    porttest::FakeSystem office;
    // A value of -1 means the pseudo-terminal was never opened.
    int master = -1;
    std::string slave, names, adapter;
};

wxListCtrl* DeviceList(vt::CDialogViewWx& view) {
    return dynamic_cast<wxListCtrl*>(view.Control(CSerialDevicesDlg::kDeviceList));
}

// Chooses the device whose node is `node` and the port `portIndex`, as a user clicks them, and
// presses the link button.
void LinkThroughTheWindow(vt::CDialogViewWx& view, const std::string& node, int portIndex) {
    wxListCtrl* list = DeviceList(view);
    ASSERT_NE(list, nullptr);
    // FindItem with -1 searches from the first row for exact text and gives -1 when no row
    // matches.
    const long row = list->FindItem(-1, wxString::FromUTF8(node));
    ASSERT_GE(row, 0) << node;
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    vt_test::PumpEvents();
    auto* ports = dynamic_cast<wxChoice*>(view.Control(CSerialDevicesDlg::kPortCombo));
    ASSERT_NE(ports, nullptr);
    // A wxChoice raises no event on SetSelection, so the choice event is sent by hand with the
    // index set.
    ports->SetSelection(portIndex);
    wxCommandEvent chosen(wxEVT_CHOICE, CSerialDevicesDlg::kPortCombo);
    chosen.SetEventObject(ports);
    chosen.SetInt(portIndex);
    ports->GetEventHandler()->ProcessEvent(chosen);
    vt_test::PumpEvents();
    // The link button goes through the dialog's handler, and the pumps let the list and port
    // labels refresh before the caller reads them.
    Press(view, CSerialDevicesDlg::kLinkButton);
    vt_test::PumpEvents();
}

TEST_F(SuiteLibsGui, SerialDevicesListAnAdapterAndAPseudoTerminalAndLinkTheChosenOne) {
    SerialOffice devices;
    ui_.check = [&](vt::CDialogViewWx& view) {
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Serial devices");
        wxListCtrl* list = DeviceList(view);
        ASSERT_NE(list, nullptr);
        // Two rows are listed: the USB adapter and the pseudo-terminal.
        ASSERT_EQ(list->GetItemCount(), 2);
        vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_serial_devices_dlg.xrc",
                                 "suitelib_serial_devices");
        const std::string node = (devices.office.dev() / "ttyUSB0").string();
        // Index 3 is the port labelled COM4, since ports are numbered one above their index.
        LinkThroughTheWindow(view, node, 3);
        auto* ports = dynamic_cast<wxChoice*>(view.Control(CSerialDevicesDlg::kPortCombo));
        EXPECT_EQ(ports->GetString(3).utf8_string(), "COM4: FT232R USB UART");
        EXPECT_EQ(ports->GetString(4).utf8_string(), "COM5 (no device)");
        const long row = list->FindItem(-1, wxString::FromUTF8(node));
        EXPECT_EQ(list->GetItemText(row, 1).utf8_string(), "FTDI FT232R USB UART, serial number A50285BI");
        EXPECT_EQ(list->GetItemText(row, 2).utf8_string(), "COM4");
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "suitelib_serial_devices_linked"));
        Press(view, wxID_OK);
    };
    CSerialDevicesDlg dialog(devices.Sources());
    EXPECT_EQ(vt::Ui().RunDialog(nullptr, dialog), vt::kIdOk);
    // The link is made to the adapter's udev-style name, not to its device node.
    EXPECT_EQ(std::filesystem::read_symlink(devices.office.work() / "ports/com4").string(), devices.adapter);
}

TEST_F(SuiteLibsGui, TheAdvancedSettingsLinkAPortThroughTheirDevicesButton) {
    SerialOffice devices;
    // The variable points the settings at the names folder, which is where the devices dialog
    // finds the pseudo-terminal's link.
    envtest::ScopedEnv links(SerialDeviceSources::kLinkFoldersVariable, devices.names.c_str());
    CSuiteConfig config(ComPortSources{devices.office.work().string(), devices.office.sys().string()});
    config.Load();
    ui_.check = [&](vt::CDialogViewWx& view) {
        // Both the settings dialog and the devices dialog it opens run this check, and the device
        // list tells them apart.
        if (view.Control(CSerialDevicesDlg::kDeviceList) != nullptr) {
            vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_serial_devices_dlg.xrc",
                                     "suitelib_serial_devices_from_settings");
            LinkThroughTheWindow(view, devices.slave, 1);
            Press(view, wxID_OK);
            return;
        }
        auto* cable = dynamic_cast<wxChoice*>(view.Control(CSuiteSettingsDlg::kPortCable));
        ASSERT_NE(cable, nullptr);
        // 32 ports are offered, and index 1 is COM2, which has no device before the link.
        ASSERT_EQ(cable->GetCount(), 32u);
        EXPECT_EQ(cable->GetString(1).utf8_string(), "COM2 (no device)");
        vt_test::SmokeTestDialog(view.Dialog(), "res/suitelib_advanced_dlg.xrc", "suitelib_advanced_ports");
        // The button opens the devices dialog, which ShowingUi runs through the same check.
        // Afterwards, raising the settings dialog and waiting for it lets the screenshot show it
        // in front again.
        Press(view, CSuiteSettingsDlg::kSerialDevices);
        vt_test::PumpEvents();
        view.Dialog()->Raise();
        vt_test::WaitUntilMapped(view.Dialog());
        vt_test::PumpEvents();
        EXPECT_EQ(cable->GetString(1).utf8_string(), "COM2: Pseudo-terminal " + devices.slave);
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "suitelib_advanced_ports_linked"));
        Press(view, wxID_CANCEL);
    };
    // Cancelling the settings does not undo the link already made in the devices dialog, and the
    // function returns 1 for it.
    EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(&config, nullptr, 0), 1) << "a port's link changed";
    // COM2's link points at the named link in the names folder, not at the pseudo-terminal's slave
    // path.
    EXPECT_EQ(std::filesystem::read_symlink(devices.office.work() / "ports/com2").string(),
              devices.names + "/simulated-logger");
}

}  // namespace
