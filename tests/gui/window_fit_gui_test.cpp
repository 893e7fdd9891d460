// Every window of the program at its default size, with the English words of the demo suite:
// each control of its template lies inside the visible client area, no two controls overlap
// (nor a control and a group box's border), no label, button, list column or tree item cuts its
// text, and no chart label runs out of its chart. Each window shows the texts a user meets in
// it: the editor with a stored configuration of its site, each of its pages and each day type
// of its profile chart, the report page with each of its tabs, the alarm entry dialog with
// channels of different units. One table row per way a window is opened; every template of res/
// must have been looked at by the end. Screenshots go to build/screens/fit_*.png.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <wx/ctrlsub.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_wnd_wx.h"
#include "comms/comms_dlg.h"
#include "comms/download_dialog.h"
#include "e2e/sim_process.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/ascii_profile_wizard.h"
#include "editor/configuration_dialog.h"
#include "editor/copy_profile_dialog.h"
#include "editor/phone_book_dialog.h"
#include "editor/profile_import_dialog.h"
#include "editor/profile_import_offsets_dialog.h"
#include "editor/profile_import_wx.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "editor/stored_config_dialog.h"
#include "editor/telephone_pages.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "remote/remote_program_dialog.h"
#include "remote/sms_sample_rate_dialog.h"
#include "shell/help_bar_wnd.h"
#include "shell/splash_dialog.h"
#include "suite/dialog_view_wx.h"
#include "suite/office_names.h"
#include "suite/password_file.h"
#include "suite/phone_book.h"
#include "suite/record_fixtures.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "suitelibs/serial_devices_dialog.h"
#include "suitelibs/suite_libraries.h"
#include "support/dialog_smoke.h"
#include "support/english_words.h"
#include "support/scratch_folder.h"
#include "support/small_suite.h"
#include "support/window_fit.h"
#include "support/wx_clicks.h"

namespace {

using vt_test::Press;

// The template file of each dialog name that res/ holds (path from the source root).
std::map<std::string, std::string> TemplateFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VT_SOURCE_DIR) + "/res")) {
        if (entry.path().extension() != ".xrc") continue;
        const std::string file = "res/" + entry.path().filename().string();
        wxXmlDocument doc;
        if (!doc.Load(entry.path().string())) continue;
        for (wxXmlNode* n = doc.GetRoot()->GetChildren(); n != nullptr; n = n->GetNext())
            if (n->GetName() == "object") files[n->GetAttribute("name").utf8_string()] = file;
    }
    return files;
}

// Runs every dialog with the generic view, shown modeless at its template size; a step kept
// for its template may drive it first (open a page, a tab, a second step). Each window looked
// at is checked and shot; message boxes answer OK.
class FitUi final : public vt::IUiServices {
public:
    using Step = std::function<void(FitUi&, vt::CDialogViewWx&, vt::CDialogLogic&)>;

    vt::BoxAnswer MessageBox(void*, const std::string& text, const std::string&, vt::BoxIcon,
                             vt::BoxButtons) override {
        boxes.push_back(text);
        return vt::BoxAnswer::Ok;
    }
    int RunDialog(void* owner, vt::CDialogLogic& logic) override {
        vt::CDialogViewWx view(static_cast<wxWindow*>(owner), logic);
        EXPECT_TRUE(view.Valid()) << logic.TemplateName();
        if (!view.Valid()) return -1;
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        vt_test::WaitUntilMapped(view.Dialog());
        vt_test::PumpEvents();
        if (auto step = steps.find(logic.TemplateName()); step != steps.end())
            step->second(*this, view, logic);
        else
            Check(view.Dialog(), view.Dialog(), logic.TemplateName(), screen);
        return view.EndedWith().value_or(vt::kIdCancel);
    }

    // Checks the controls of template `name` that `holder` holds, as the user sees them in `top`.
    void Check(wxWindow* holder, wxWindow* top, const std::string& name, const std::string& shot) {
        SCOPED_TRACE(shot);
        const auto file = files.find(name);
        ASSERT_NE(file, files.end()) << "no template file holds " << name;
        looked.insert(file->second);
        EXPECT_EQ(vt_test::FitFaults(holder, top, file->second), std::vector<std::string>{});
        EXPECT_TRUE(vt_test::SaveScreenshot(top, "fit_" + shot));
    }

    std::map<std::string, std::string> files = TemplateFiles();
    std::set<std::string> looked;
    std::map<std::string, Step> steps;
    std::string screen;
    std::vector<std::string> boxes;
};

// What the user does: picks item `index` of a combo box.
void Choose(vt::CDialogViewWx& view, int control, int index) {
    auto* combo = dynamic_cast<wxItemContainer*>(view.Control(control));
    ASSERT_NE(combo, nullptr) << control;
    combo->SetSelection(index);
    wxCommandEvent changed(wxEVT_COMBOBOX, control);
    changed.SetInt(index);
    changed.SetEventObject(view.Control(control));
    view.Control(control)->GetEventHandler()->ProcessEvent(changed);
}

// The profile chart shows each day type in turn (the last item: all of them), each with the
// day's name under its times.
void WalkProfileDays(vt::CDialogViewWx& page, wxWindow* top, const std::string& shot) {
    auto* chart = vt_test::FindChild<vt::ChartWindow>(page.Window());
    ASSERT_NE(chart, nullptr);
    constexpr int kDayTypeList = 1010;
    for (int day = 0; day < page.GetItemCount(kDayTypeList); ++day) {
        Choose(page, kDayTypeList, day);
        vt_test::PumpEvents();
        const std::string id = shot + " day type " + std::to_string(day);
        EXPECT_EQ(vt_test::ChartLabelFaults(chart->Chart(), id), std::vector<std::string>{});
        EXPECT_TRUE(vt_test::SaveScreenshot(top, "fit_" + shot + "_day" + std::to_string(day)));
    }
    Choose(page, kDayTypeList, 0);
    vt_test::PumpEvents();
}

void WalkEditorPages(FitUi& ui, vt::CDialogViewWx& view, vt::CDialogLogic& logic, const std::string& shot) {
    auto& dlg = dynamic_cast<CAlarmEditorDlg&>(logic);
    ui.Check(view.Dialog(), view.Dialog(), "dialog256", shot);
    const std::map<editor::EditorPageKind, std::string> templates = {
        {editor::EditorPageKind::Levels, "dialog139"},
        {editor::EditorPageKind::Telephones, "dialog140"},
        {editor::EditorPageKind::Comments, "dialog141"},
        {editor::EditorPageKind::Profiles, "dialog206"},
        {editor::EditorPageKind::Report, "dialog130"}};
    // The category tree's items below its root, each holding the kind of its page.
    for (int item = 1; item < view.GetItemCount(CAlarmEditorDlg::kCategoryTree); ++item) {
        const auto kind =
            static_cast<editor::EditorPageKind>(view.GetItemData(CAlarmEditorDlg::kCategoryTree, item));
        view.SetSelection(CAlarmEditorDlg::kCategoryTree, item);
        vt_test::PumpEvents();
        auto* page = dynamic_cast<vt::CDialogViewWx*>(dlg.PageView(kind));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->Window()->IsShown());
        const std::string name = templates.at(kind);
        ui.Check(page->Window(), view.Dialog(), name, shot + "_" + name);
        if (kind == editor::EditorPageKind::Profiles) WalkProfileDays(*page, view.Dialog(), shot);
        if (kind != editor::EditorPageKind::Report) continue;
        auto* tabs = vt_test::FindChild<wxNotebook>(page->Window());
        ASSERT_NE(tabs, nullptr);
        for (size_t tab = 0; tab < tabs->GetPageCount(); ++tab) {
            tabs->SetSelection(tab);
            vt_test::PumpEvents();
            // The tab shows one of the three list pages.
            wxWindow* shown = tabs->GetPage(tab);
            for (const char* sub : {"dialog202", "dialog203", "dialog204"})
                if (shown->FindWindow(wxXmlResource::GetXRCID(sub)) != nullptr ||
                    (shown->GetChildren().size() == 1 && shown->GetChildren()[0]->GetName() == sub))
                    ui.Check(page->Window(), view.Dialog(), sub, shot + "_report_tab" + std::to_string(tab));
        }
    }
}

// The folder, words, pictures and user of the demo suite as the program holds them.
struct Bench {
    Bench() {
        vt_test::LoadEnglishWords(words);
        g_wordTable = &words;
        config = vt_test::WriteSmallSuite(
            folder, {{"0001001", 56, "Northgate Reservoir"}, {"0001002", 1, "Eastfield Pumping Station"}});
        g_suiteConfig = config.get();
        g_userSession = &session;
        images.LoadIcons();
        data = (folder.Path() / "data").string();
        setup.frameModel = &frameModel;
        setup.frameSession = &frameSession;
        setup.images = &images;
        record.loggerType = 56;
        record.connectionType = 1;
    }
    ~Bench() {
        g_suiteConfig = nullptr;
        g_userSession = nullptr;
        g_wordTable = nullptr;
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::string Word(int n) const { return words.GetWordString(n); }
    editor::SiteTexts Site() const { return {"0001", "North Zone", "001", "Northgate Reservoir"}; }

    // The editor on a downloaded logger of `type` at the first site, report data asked for; the
    // site has a stored configuration.
    void RunEditor(int type, const std::string& shot) {
        editor::RegisterProfilePageWindows();
        editor::RegisterProfilePages(&images, [this](CAlarmConfig& m) {
            return editor::MakeProfileImportActionsWx(m, &images, nullptr);
        });
        model.ApplyLoggerType(type, 0);
        model.SetSite("0001", "North Zone", "001", "Northgate Reservoir");
        ASSERT_EQ(SaveStoredConfig(model, 1, "Winter night levels", data.c_str()), 1);
        editor::AlarmEditorContext context{model, record, nullptr, {}, true, {}, {}};
        context.services.images = &images;
        context.services.dataFolder = data;
        ui.steps["dialog256"] = [shot](FitUi& fit, vt::CDialogViewWx& view, vt::CDialogLogic& logic) {
            WalkEditorPages(fit, view, logic, shot);
        };
        editor::RunAlarmEditor(context);
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    CWordTable words;
    std::unique_ptr<CSuiteConfig> config;
    CUserSession session;
    CTypeImageList images;
    std::string data;
    CAlarmConfig model;
    CAlarmConfig frameModel;
    SessionRecord frameSession;
    SessionRecord record;
    editor::LinkDialogSetup setup;
    DownloadOptions download;
    UploadOptions upload;
    FitUi ui;
    vt::ScopedServices services{nullptr, nullptr, &ui};
};

// One row for each way a window is opened; `screen` names its screenshot.
struct WindowCase {
    const char* screen;
    void (*open)(Bench&);
};

const WindowCase kWindows[] = {
    {"splash",
     [](Bench& b) {
         CSplashDlg dlg(b.Word(789), b.Word(788), "V4.84", b.session);
         dlg.RunStartup(nullptr);
     }},
    {"logon",
     [](Bench& b) {
         std::vector<password_file::UserEntry> users(1);
         users[0].name = "demo";
         users[0].password = "secret";
         ASSERT_TRUE(password_file::WritePasswordFile(b.folder / "corvane.pwd", 1,
                                                      std::span<const password_file::UserEntry>(users)));
         CSplashDlg dlg(b.Word(789), b.Word(788), "V4.84", b.session);
         dlg.SetLogonPath(b.folder.Path().string());
         dlg.RunStartup(nullptr);
         std::filesystem::remove(b.folder / "corvane.pwd");
     }},
    {"about",
     [](Bench& b) {
         CSplashDlg dlg(b.Word(789), b.Word(788), "V4.84", b.session);
         dlg.SetAboutMode();
         dlg.AddVersionLine(b.folder.Path().string(), std::nullopt);
         dlg.AddVersionLine(" ", std::nullopt);
         dlg.AddVersionLine("Ambrel.DLL", std::string(AmbrelDLLGetVersion()));
         dlg.AddVersionLine("Tarrow.DLL", std::string(TarrowDLLGetVersion()));
         vt::Ui().RunDialog(nullptr, dlg);
     }},
    {"tech_support",
     [](Bench&) {
         CTechSupportDlg dlg;
         vt::Ui().RunDialog(nullptr, dlg);
     }},
    {"editor_quarter_hour", [](Bench& b) { b.RunEditor(1, "editor_quarter_hour"); }},
    {"editor_hourly", [](Bench& b) { b.RunEditor(56, "editor_hourly"); }},
    // A six-alarm logger: its telephone page, and a comments page with the short comment alone.
    {"editor_eight_point", [](Bench& b) { b.RunEditor(14, "editor_eight_point"); }},
    {"alarm_entry",
     [](Bench& b) {
         // A differential alarm between channels of different units, which the dialog says.
         b.model.ApplyLoggerType(56, 0);
         b.model.SetAlarmType(0, 8);
         b.model.SetAlarmSecondChannel(0, 1);
         ChannelUnits units = ChannelUnits::Engineering();
         units.SetName("m");
         b.model.SetChannelUnits(1, units);
         CAlarmEntryDlg dlg(0, b.model);
         dlg.DoModal(nullptr);
         EXPECT_EQ(dlg.UnitText(), b.Word(CAlarmEntryDlg::kUnitsDifferWord));
     }},
    {"level",
     [](Bench& b) {
         b.model.ApplyLoggerType(56, 0);
         CAlarmLevelDlg dlg(b.model, 0);
         dlg.DoModal(nullptr);
     }},
    {"telephone_number",
     [](Bench& b) {
         b.model.ApplyLoggerType(56, 0);
         CTelephoneNumberDlg dlg(b.model, 0);
         dlg.DoModal(nullptr);
     }},
    {"phone_book",
     [](Bench& b) {
         // Two entries with long texts among the empty ones.
         rectest::Bytes rows(CPhoneBook::kEntrySize * CPhoneBook::kEntryCount, 0);
         const auto put = [&rows](int entry, std::string_view number, std::string_view text) {
             std::copy(number.begin(), number.end(), rows.begin() + entry * CPhoneBook::kEntrySize);
             std::copy(text.begin(), text.end(),
                       rows.begin() + entry * CPhoneBook::kEntrySize + CPhoneBook::kTextOffset);
         };
         put(0, "01632 960 222", "Northgate Reservoir night duty officer");
         put(6, "+44 7700 900123", "Eastfield Pumping Station control room");
         vt_test::WriteFile(b.folder.Path() / "data" / CPhoneBook::kFileName,
                            rectest::TaggedImage().Record(CPhoneBook::kRecordType, 0, rows).Finish());
         CPhoneBookDlg dlg(b.data.c_str(), &b.images);
         dlg.DoModal(nullptr);
     }},
    {"stored_config",
     [](Bench& b) {
         b.model.ApplyLoggerType(56, 0);
         b.model.SetSite("0001", "North Zone", "001", "Northgate Reservoir");
         CStoredConfigDlg dlg(b.model, b.data.c_str());
         dlg.DoModal(nullptr);
     }},
    {"configuration",
     [](Bench& b) {
         CConfigurationDlg dlg(b.setup, &b.record, &b.download, b.Site());
         dlg.DoModal(nullptr);
     }},
    {"upload_options",
     [](Bench& b) {
         CUploadOptionsDlg dlg(b.setup, &b.record, &b.upload, true, b.Site());
         dlg.DoModal(nullptr);
     }},
    {"upload_options_internet",
     [](Bench& b) {
         // An internet site without a command folder: the FTP site button is shown.
         b.record.loggerType = 12;
         b.record.connectionType = kConnectionInternet;
         CUploadOptionsDlg dlg(b.setup, &b.record, &b.upload, true, b.Site());
         dlg.DoModal(nullptr);
     }},
    {"copy_profile",
     [](Bench&) {
         CCopyProfileDlg dlg(0);
         dlg.DoModal(nullptr);
     }},
    {"profile_import",
     [](Bench& b) {
         b.model.ApplyLoggerType(56, 0);
         CDataProfileImportDlg dlg(b.model, &b.images, 0);
         dlg.DoModal(nullptr);
     }},
    {"profile_offsets",
     [](Bench&) {
         CProfileOffsetsDlg dlg(10.0f, 200.0f);
         dlg.DoModal(nullptr);
     }},
    {"ascii_import",
     [](Bench& b) {
         std::string text = "hour\tflow\tpressure\n";
         for (int h = 0; h < 24; ++h)
             text +=
                 std::to_string(h) + "\t" + std::to_string(10 + h) + ".5\t" + std::to_string(40 + h) + "\n";
         const std::string path = b.folder / "levels.txt";
         vt_test::WriteFile(path, text);
         b.model.ApplyLoggerType(56, 0);
         b.ui.steps["dialog217"] = [](FitUi& fit, vt::CDialogViewWx& view, vt::CDialogLogic&) {
             fit.Check(view.Dialog(), view.Dialog(), "dialog217", "ascii_import_step1");
             Press(view, CAsciiImportWizardDlg::kNextButton);
             vt_test::PumpEvents();
             fit.Check(view.Dialog(), view.Dialog(), "dialog217", "ascii_import_step2");
         };
         CAsciiImportWizardDlg dlg(b.model, &b.images, path, 0);
         dlg.DoModal(nullptr);
     }},
    {"sms_sample_rate",
     [](Bench& b) {
         CSmsSampleRateDlg dlg("0001", "001");
         dlg.SetDataFolder(b.data);
         vt::Ui().RunDialog(nullptr, dlg);
     }},
    {"remote_program",
     [](Bench& b) {
         b.model.ApplyLoggerType(1, 0);
         b.record.connectionType = kConnectionSms;
         // The messages are queued in the suite's folder for all users; without it the dialog
         // fails and ends before the user reads it.
         std::filesystem::create_directories(std::filesystem::path(b.data) / GetAllUsersFolderName());
         CRemoteProgramDlg dlg(&b.upload, &b.record, &b.model, 900, 0);
         dlg.SetConfig(b.config.get());
         vt::Ui().RunDialog(nullptr, dlg);
     }},
    {"suitelib_general", [](Bench& b) { AmbrelDLLDisplayVantrelSimple(b.config.get(), nullptr, 0); }},
    {"suitelib_advanced", [](Bench& b) { AmbrelDLLDisplayVantrelAdvanced(b.config.get(), nullptr, 0); }},
    {"suitelib_dbpath", [](Bench& b) { AmbrelDLLDisplayDatabasePath(b.config.get(), nullptr, 0); }},
    {"suitelib_ftplist", [](Bench&) { AmbrelDLLDisplayFTPList(nullptr); }},
    {"suitelib_serial_devices",
     [](Bench& b) {
         // A pseudo-terminal named in a folder of links, given COM2.
         const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
         ASSERT_GE(master, 0);
         ASSERT_EQ(::grantpt(master), 0);
         ASSERT_EQ(::unlockpt(master), 0);
         const std::filesystem::path names = b.folder.Sub("names");
         std::filesystem::create_symlink(::ptsname(master), names / "simulated-logger");
         std::filesystem::create_directories(b.folder.Path() / "ports");
         std::filesystem::create_symlink(names / "simulated-logger", b.folder.Path() / "ports/com2");
         CSerialDevicesDlg dlg(
             SerialDeviceSources{b.folder.Path().string(), "/nonexistent", "/nonexistent", {names.string()}});
         vt::Ui().RunDialog(nullptr, dlg);
         ::close(master);
     }},
    {"suitelib_location",
     [](Bench& b) {
         COfficeNames offices(b.data.c_str());
         LocationChoice choice;
         std::int32_t flags = 0;
         TarrowDLLViewLocationSelect(nullptr, nullptr, b.Word(846).c_str(), b.config.get(), &b.images,
                                     &offices, 0, &flags, &choice);
     }},
    {"help_bar",
     [](Bench& b) {
         // The help pane docked at the right of the main window's default size.
         auto* frame = new wxFrame(nullptr, wxID_ANY, "Vantrel", wxDefaultPosition, wxSize(900, 640));
         auto* sizer = new wxBoxSizer(wxHORIZONTAL);
         sizer->AddStretchSpacer();
         auto* bar = new CHelpBar(frame, "Vantrel", "Vantrel Help", b.Word(723), b.Word(724), b.Word(725),
                                  b.Word(726), b.Word(729));
         sizer->Add(bar, 0, wxEXPAND);
         frame->SetSizer(sizer);
         frame->Show();
         vt_test::WaitUntilMapped(frame);
         vt_test::PumpEvents();
         b.ui.Check(bar, frame, "panel414", "help_bar");
         frame->Destroy();
         vt_test::PumpEvents(3);
     }},
    {"exchange",
     [](Bench& b) {
         // A download from the simulated logger, looked at while it runs.
         std::filesystem::create_directories(b.folder.Path() / "ports");
         e2e::SimProcess sim({"--type", "1", "--link", b.folder / "ports/com1", "--baud", "115200"});
         ASSERT_FALSE(sim.Path().empty());
         SessionRecord cable;
         cable.connectionType = 1;
         cable.channelCount = 2;
         cable.baudRate = 115200;
         cable.crMode = 1;
         cable.loggerType = 1;
         DownloadOptions options;
         options.levels = options.comments = options.alarmEntries = 0;
         CAlarmConfig downloaded;
         CDownloadDlg dlg(&options, &cable, &downloaded);
         CCommsWindowsWx windows;
         dlg.SetWindows(&windows);
         vt::CDialogViewWx view(nullptr, dlg);
         ASSERT_TRUE(view.Valid());
         view.Initialise(g_wordTable);
         view.Dialog()->Show();
         vt_test::WaitUntilMapped(view.Dialog());
         vt_test::PumpEvents();
         b.ui.Check(view.Dialog(), view.Dialog(), "dialog192", "exchange");
         ASSERT_TRUE(vt_test::PumpUntil([&] { return view.EndedWith().has_value(); }, 60000));
         dlg.EndExchange();
     }},
};

TEST(WindowFitGui, EveryWindowShowsEveryControlWholeAtItsDefaultSize) {
    std::set<std::string> looked;
    std::set<std::string> files;
    for (const WindowCase& c : kWindows) {
        SCOPED_TRACE(c.screen);
        Bench bench;
        bench.ui.screen = c.screen;
        c.open(bench);
        looked.insert(bench.ui.looked.begin(), bench.ui.looked.end());
        for (const auto& [name, file] : bench.ui.files) files.insert(file);
    }
    // A template nobody opened here is a window nobody checked.
    std::vector<std::string> missed;
    for (const std::string& file : files)
        if (looked.count(file) == 0) missed.push_back(file);
    EXPECT_EQ(missed, std::vector<std::string>{});
}

}  // namespace
