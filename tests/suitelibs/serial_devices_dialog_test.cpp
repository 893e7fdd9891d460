// The serial-devices dialog and the port lists of the advanced settings, driven on fake views:
// the devices present with their description and numbers, a device given a COM number from the
// dialog, and the settings' port lists telling which numbers reach a device, before and after,
// with the choice stored in "corvane.cfg".
#include "suitelibs/serial_devices_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "suite/fake_sysfs.h"
#include "suite/word_table.h"
#include "suitelibs/suite_lib_fixture.h"
#include "suitelibs/suite_libraries.h"
#include "suitelibs/suite_settings_dialog.h"
#include "support/english_words.h"

namespace {

namespace fs = std::filesystem;
using D = CSerialDevicesDlg;
using S = CSuiteSettingsDlg;
using R = SuiteConfigRecord;

// Loads the English word table and makes it the global `g_wordTable` for the dialogs' texts. The
// destructor clears the global so that no later test sees a table that has been destroyed.
class EnglishWords {
public:
    EnglishWords() {
        vt_test::LoadEnglishWords(words_);
        g_wordTable = &words_;
    }
    ~EnglishWords() { g_wordTable = nullptr; }

private:
    CWordTable words_;
};

// The row of the device list whose first column is `node`, or -1.
int RowOf(const vt_test::FakeDialogView& view, const std::string& node) {
    for (int i = 0; i < view.GetItemCount(D::kDeviceList); ++i)
        if (view.GetItemText(D::kDeviceList, i) == node) return i;
    return -1;
}

TEST(SerialDevicesDlg, GivesTheChosenDeviceTheChosenNumberAndShowsIt) {
    EnglishWords words;
    // The fake UI, installed in the third service slot for this scope, records the message boxes
    // the dialog shows.
    vt::FakeUiServices ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
    porttest::FakeSystem office;
    // Two adapters with the same product and vendor that differ only in serial number, so the
    // description must include the serial to tell them apart.
    office.UsbTty("ttyUSB0", "1-1", "FT232R USB UART", "ff", "00", "00", "FTDI", "A50285BI");
    office.UsbTty("ttyUSB1", "1-2", "FT232R USB UART", "ff", "00", "00", "FTDI", "B7731QX2");
    const std::string node0 = office.Node("ttyUSB0").string(), node1 = office.Node("ttyUSB1").string();
    // Stable by-id names for both nodes; `stable1` is what a new link must point at.
    office.ById("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "ttyUSB0");
    const std::string stable1 =
        office.ById("usb-FTDI_FT232R_USB_UART_B7731QX2-if00-port0", "ttyUSB1").string();
    // COM1 already links to the first adapter's node, so that row shows "COM1" before any change.
    office.Link(1, node0);  // COM1 already reaches the first adapter

    D dialog(office.DeviceSources());
    auto view = vt_test::FakeDialogView::FromTemplate("suitelib_serial_devices_dlg.xrc");
    // Initialisation fills the device list and the 32-entry port list from the fake system.
    vt::InitialiseDialog(dialog, view, g_wordTable);
    EXPECT_EQ(view.GetText(vt::kDialogCaption), "Serial devices");
    ASSERT_EQ(view.GetItemCount(D::kDeviceList), 2);
    const int first = RowOf(view, node0), second = RowOf(view, node1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Column 1 describes the device as vendor, product and serial number.
    EXPECT_EQ(view.GetItemColumnText(D::kDeviceList, second, 1),
              "FTDI FT232R USB UART, serial number B7731QX2");
    EXPECT_EQ(view.GetItemColumnText(D::kDeviceList, first, 2), "COM1");
    EXPECT_EQ(view.GetItemColumnText(D::kDeviceList, second, 2), "");
    // The port list holds COM1 to COM32. Each entry names the device its link reaches, or says
    // "(no device)".
    ASSERT_EQ(view.GetItemCount(D::kPortCombo), 32);
    EXPECT_EQ(view.GetItemText(D::kPortCombo, 0), "COM1: FT232R USB UART");
    EXPECT_EQ(view.GetItemText(D::kPortCombo, 2), "COM3 (no device)");

    view.SetSelection(D::kDeviceList, second);
    dialog.OnCommand(view, D::kDeviceList, vt::ControlEvent::SelectionChanged);
    // Selecting a device shows its by-id name, which survives the device being replugged.
    EXPECT_EQ(view.GetText(D::kDeviceInfo), "The device's lasting name:\r\n" + stable1);
    view.SetSelection(D::kPortCombo, 2);
    dialog.OnCommand(view, D::kPortCombo, vt::ControlEvent::SelectionChanged);
    // COM3 has no link, so it stands for its default serial node, one number lower: COM3 is
    // /dev/ttyS2.
    EXPECT_EQ(view.GetText(D::kPortInfo), "COM3 has no link of its own: it stands for /dev/ttyS2.");
    ASSERT_TRUE(view.IsEnabled(D::kLinkButton));
    dialog.OnCommand(view, D::kLinkButton, vt::ControlEvent::Clicked);

    EXPECT_TRUE(ui.Boxes().empty());
    // The link created is ports/com3, and it points at the by-id name, not at /dev/ttyUSB1.
    EXPECT_EQ(fs::read_symlink(office.work() / "ports/com3").string(), stable1);
    EXPECT_EQ(view.GetItemColumnText(D::kDeviceList, RowOf(view, node1), 2), "COM3");
    // After linking, the lists are refilled, yet the device selection and the port selection both
    // stay where they were.
    EXPECT_EQ(view.GetSelection(D::kDeviceList), RowOf(view, node1)) << "the chosen device stays chosen";
    EXPECT_EQ(view.GetSelection(D::kPortCombo), 2);
    EXPECT_EQ(view.GetItemText(D::kPortCombo, 2), "COM3: FT232R USB UART");
    EXPECT_EQ(view.GetText(D::kPortInfo), "COM3 leads to:\r\n" + stable1);

    // A file in the way is left, and the user told.
    std::ofstream(office.work() / "ports/com4") << "not a link\n";
    // Combo item 3 is COM4, where a plain file now sits; linking must leave that file alone and
    // show one box.
    view.SetSelection(D::kPortCombo, 3);
    dialog.OnCommand(view, D::kLinkButton, vt::ControlEvent::Clicked);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_NE(ui.Boxes()[0].text.find("ports/com4 is a file, not a link"), std::string::npos)
        << ui.Boxes()[0].text;

    dialog.OnOK(view);
    // OK ends with `kIdOk` because a link was changed earlier.
    EXPECT_EQ(view.Ended(), vt::kIdOk) << "a link changed";
}

TEST(SerialDevicesDlg, WithoutDevicesItSaysSoAndOffersNoLink) {
    EnglishWords words;
    porttest::FakeSystem office;
    D dialog(office.DeviceSources());
    auto view = vt_test::FakeDialogView::FromTemplate("suitelib_serial_devices_dlg.xrc");
    vt::InitialiseDialog(dialog, view, g_wordTable);
    EXPECT_EQ(view.GetItemCount(D::kDeviceList), 0);
    EXPECT_EQ(view.GetText(D::kDeviceInfo),
              "No serial device is present now: plug the cable in and look again.");
    // With no device present, the info text says so and the link button is disabled.
    EXPECT_FALSE(view.IsEnabled(D::kLinkButton));
    dialog.OnCancel(view);
    // Nothing was changed, so the dialog ends with `kIdCancel`.
    EXPECT_EQ(view.Ended(), vt::kIdCancel) << "nothing changed";
}

// The advanced settings with a real pseudo-terminal named in a folder of links: the port lists
// say which numbers reach a device; the devices dialog, opened from its button, gives the
// terminal COM3; the lists then say so, keep the choices made, and OK stores the cable port.
class SettingsPorts : public suitelibtest::SuiteLibTest {};

TEST_F(SettingsPorts, TheDevicesButtonLinksAPortAndTheListsFollow) {
    EnglishWords words;
    // A real pseudo-terminal: `grantpt` and `unlockpt` must succeed before `ptsname` gives the
    // slave path used as the device node.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const fs::path names = Folder("names");
    // The terminal is reached through a link in a private folder, which the scoped environment
    // variable names as a link folder.
    fs::create_symlink(slave, names / "simulated-logger");
    envtest::ScopedEnv links(SerialDeviceSources::kLinkFoldersVariable, names.c_str());
    WriteConfig(suitelibtest::TaggedImage().Record(64, 0, suitelibtest::TextData(Folder("data"), 150)));
    auto config = LoadConfig();

    // `std::map` keeps references valid when new entries are inserted. The settings view therefore
    // stays usable while the nested devices dialog adds its own view during the settings dialog's
    // `OnCommand`.
    std::map<std::string, vt_test::FakeDialogView> views;
    std::vector<std::string> before, after;
    // The handler is called for every dialog shown. Clicking kSerialDevices below re-enters it for
    // the devices dialog before the settings logic continues.
    ui_.SetDialogHandler([&](void*, vt::CDialogLogic& logic) {
        const std::string name = logic.TemplateName();
        auto& view = views[name] = vt_test::FakeDialogView::FromTemplate(name + "_dlg.xrc");
        vt::InitialiseDialog(logic, view, g_wordTable);
        if (name == "suitelib_serial_devices") {
            // Picks the terminal's row and combo item 2 (COM3), links them, then closes the
            // devices dialog with OK.
            view.SetSelection(D::kDeviceList, RowOf(view, slave));
            view.SetSelection(D::kPortCombo, 2);
            logic.OnCommand(view, D::kLinkButton, vt::ControlEvent::Clicked);
            logic.OnOK(view);
        } else {
            // Records the first four cable-port entries before any link exists.
            for (int i = 0; i < 4; ++i) before.push_back(view.GetItemText(S::kPortCable, i));
            // COM2 is chosen before the devices dialog opens, to check that refilling the lists
            // keeps the choice.
            view.SetSelection(S::kPortCable, 1);
            logic.OnCommand(view, S::kSerialDevices, vt::ControlEvent::Clicked);
            for (int i = 0; i < 4; ++i) after.push_back(view.GetItemText(S::kPortCable, i));
            EXPECT_EQ(view.GetSelection(S::kPortCable), 1) << "the choice made stays";
            EXPECT_EQ(view.GetItemText(S::kPortGsm, 2), after[2]) << "every port list follows";
            // The final choice is item 2, COM3, so OK stores 2 in `portChoiceA`.
            view.SetSelection(S::kPortCable, 2);
            logic.OnOK(view);
        }
        // A dialog that never ended answers -1.
        return view.Ended().value_or(-1);
    });
    EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0), 1);
    EXPECT_EQ(before, (std::vector<std::string>{"COM1 (no device)", "COM2 (no device)", "COM3 (no device)",
                                                "COM4 (no device)"}));
    EXPECT_EQ(after, (std::vector<std::string>{"COM1 (no device)", "COM2 (no device)",
                                               "COM3: Pseudo-terminal " + slave, "COM4 (no device)"}));
    // The link points at the name in the link folder, not at the pts path it resolves to.
    EXPECT_EQ(fs::read_symlink(temp_.Path() / "ports/com3"), names / "simulated-logger");
    auto reloaded = LoadConfig();
    EXPECT_EQ(reloaded->GetRecord().U8(R::portChoiceA), 2);
    // The reloaded configuration labels port 2 from the link just made.
    EXPECT_EQ(reloaded->GetPortLabel(2), "COM3: Pseudo-terminal " + slave);
    ::close(master);
}

TEST_F(SettingsPorts, LinkingWithoutChangingASettingStillAsksForAReload) {
    const fs::path names = Folder("names");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    fs::create_symlink(::ptsname(master), names / "logger");
    envtest::ScopedEnv links(SerialDeviceSources::kLinkFoldersVariable, names.c_str());
    auto config = LoadConfig();
    std::map<std::string, vt_test::FakeDialogView> views;
    ui_.SetDialogHandler([&](void*, vt::CDialogLogic& logic) {
        const std::string name = logic.TemplateName();
        auto& view = views[name] = vt_test::FakeDialogView::FromTemplate(name + "_dlg.xrc");
        // No word table is passed; this test checks only the answer and the link, not any text.
        vt::InitialiseDialog(logic, view, nullptr);
        if (name == "suitelib_serial_devices") {
            // Combo item 4 is COM5. The settings dialog is then cancelled, yet the answer is still
            // 1.
            view.SetSelection(D::kPortCombo, 4);
            logic.OnCommand(view, D::kLinkButton, vt::ControlEvent::Clicked);
            logic.OnOK(view);
        } else {
            logic.OnCommand(view, S::kSerialDevices, vt::ControlEvent::Clicked);
            logic.OnCancel(view);
        }
        return view.Ended().value_or(-1);
    });
    EXPECT_EQ(AmbrelDLLDisplayVantrelAdvanced(config.get(), nullptr, 0), 1)
        << "the port labels changed: the program must load them again";
    // The link made from the devices dialog stays, even though the settings were cancelled.
    EXPECT_TRUE(fs::is_symlink(temp_.Path() / "ports/com5"));
    ::close(master);
}

}  // namespace
