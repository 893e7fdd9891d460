/*
 * Builds the suite program's main window: a menu bar from the spec tables, a tool bar, a status
 * bar with a message pane, a fixed pane, a clock pane and three key indicators, and the help pane
 * beside the view. Labels are replaced by words from the word table. Menu items, help pane buttons
 * and accelerators all end in OnCommand, which dispatches to the launcher, the attached flows or
 * the dialogs. flows_ decides whether the flow commands are enabled, and helpShown_ keeps the
 * pane, menu check and tool in step. A timer refreshes the clock and key indicators until the
 * window closes.
 */
#include "shell/main_frame_wnd.h"

#include <wx/artprov.h>
#include <wx/cshelp.h>
#include <wx/menu.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <array>

#include "logger/alarm_config.h"
#include "platform/services.h"
#include "platform/text_codec_wx.h"
#include "shell/frame_commands.h"
#include "shell/held_file_display_wx.h"
#include "shell/held_file_notice.h"
#include "shell/help_bar_wnd.h"
#include "shell/launcher.h"
#include "shell/splash_dialog.h"
#include "shell/vantrel_view_wnd.h"
#include "suite/office_names.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/type_image_list_wx.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "suitelibs/suite_libraries.h"

namespace {

using vt::ToWx;

// A word as a menu label: a remaining '&' is a literal ampersand, not a mnemonic.
wxString MenuText(const std::string& word) {
    // Doubling every '&' makes any ampersand in a word show as itself, so translated labels have
    // no mnemonic.
    wxString text = ToWx(word);
    text.Replace("&", "&&");
    return text;
}

// The menu as the resource lays it out; labels are the template texts, replaced by words.
struct MenuItemSpec {
    // A command of 0 makes BuildMenu add a separator instead of an item.
    int command;  // 0: separator
    const char* label;
    const char* accelerator;
};
constexpr MenuItemSpec kFileMenu[] = {
    {frame_cmd::kNew, "&New", "Ctrl+N"},
    {frame_cmd::kLocationSelect, "&Location Select", "Ctrl+O"},
    {0, nullptr, nullptr},
    {frame_cmd::kPrintSetup, "Print Set&up...", nullptr},
    {0, nullptr, nullptr},
    {frame_cmd::kExit, "E&xit", nullptr},
};
constexpr MenuItemSpec kViewMenu[] = {{frame_cmd::kAlarmConfiguration, "&Alarm Configuration", nullptr}};
constexpr MenuItemSpec kConfigMenu[] = {
    {frame_cmd::kConfiguration, "&Configuration", nullptr},
    {frame_cmd::kAdvancedConfiguration, "&Advanced Configuration", nullptr},
};
constexpr MenuItemSpec kHelpMenu[] = {
    {frame_cmd::kHelpTopics, "&Help Topics", nullptr},
    {frame_cmd::kTechSupport, "&Technical Support", nullptr},
    {0, nullptr, nullptr},
    {frame_cmd::kAbout, "&About Vantrel...", nullptr},
};
// Placeholder top-level labels; TranslateMenu replaces them by position, so the order here
// matters.
constexpr const char* kTopMenuLabels[] = {"&File", "&View", "&Configuration", "&Start", "&Help"};

// Accelerators are appended after a tab, which TranslateMenu later splits off and keeps.
wxMenu* BuildMenu(std::span<const MenuItemSpec> items) {
    auto* menu = new wxMenu;
    for (const MenuItemSpec& item : items) {
        if (item.command == 0) {
            menu->AppendSeparator();
            continue;
        }
        wxString label(item.label);
        if (item.accelerator) label << '\t' << item.accelerator;
        // Help Topics is a check item so its tick can show whether the help pane is visible.
        const bool checkable = item.command == frame_cmd::kHelpTopics;
        menu->Append(CMainFrame::WxId(item.command), label, wxString(),
                     checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    return menu;
}

// The flow commands: enabled only while the editor's flows are attached.
constexpr std::array<int, 2> kFlowCommands = {frame_cmd::kAlarmConfiguration,
                                              frame_cmd::kAlarmConfigurationTool};

// The help pane's button ids are passed straight to OnCommand, so they share the command number
// space and have their own cases there.
constexpr int kHelpHideButton = CHelpBar::kHideButton;
constexpr int kHelpSearchButton = CHelpBar::kSearchButton;
constexpr int kHelpWidthButton = CHelpBar::kWidthButton;

// The order matches the key list in UpdateClock and the panes that start at kCapsPane.
const char* const kIndicatorTexts[] = {"CAP", "NUM", "SCRL"};

constexpr int kProgramIcon = 128;
constexpr int kProgramIconSizes[] = {16, 32, 48};

}  // namespace

// Sizes whose picture fails to load are skipped, so the bundle may hold fewer than three icons, or
// none.
wxIconBundle ProgramIcons() {
    wxIconBundle icons;
    for (int size : kProgramIconSizes) {
        const wxBitmap picture = LoadIconPicture(kProgramIcon, size);
        if (!picture.IsOk()) continue;
        wxIcon icon;
        icon.CopyFromBitmap(picture);
        icons.AddIcon(icon);
    }
    return icons;
}

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(900, 640)) {
#ifdef __WXGTK__
    // Show() maps the window at once. Under a window manager wx would otherwise hold the window
    // back until the manager has told it the sizes of the window's border, and meanwhile the
    // start-up's logon was mapped first, so that the main window came up over it and hid it; the
    // window's first layout after that wait also gave the tool bar 2 pixels, which GTK reported
    // as a negative width. The border's sizes are taken in when they come.
    m_deferShow = false;
#endif
    // The image list is later handed to the location dialog.
    images_ = std::make_unique<CTypeImageList>();  // loads its icons
    SetIcons(ProgramIcons());
    // model_ must exist before ResetSession, which resets it.
    model_ = std::make_unique<CAlarmConfig>();
    // Without a suite configuration, the office names get an empty folder name and no clock is
    // created.
    const std::string dataFolder(g_suiteConfig ? g_suiteConfig->GetDataFolder() : std::string_view());
    officeNames_ = std::make_unique<COfficeNames>(dataFolder.c_str());
    ResetSession();
    if (g_suiteConfig) clock_ = std::make_unique<CFrameClock>(*g_suiteConfig);

    view_ = new CVantrelView(this);
    sizer_ = new wxBoxSizer(wxHORIZONTAL);
    sizer_->Add(view_, 1, wxEXPAND);
    SetSizer(sizer_);

    // If a bar cannot be made, the constructor returns here, and the help pane, hover texts, timer
    // and event bindings below are never set up.
    created_ = CreateBars();
    if (!created_) return;
    helpBar_ = new CHelpBar(this, "Vantrel", "Vantrel Help", WordText(723), WordText(724), WordText(725),
                            WordText(726), WordText(729));
    sizer_->Add(helpBar_, 0, wxEXPAND);
    for (int id : std::array<int, 5>{CHelpBar::kTabs, kHelpHideButton, CHelpBar::kSearchEdit,
                                     kHelpSearchButton, kHelpWidthButton}) {
        wxWindow* w = helpBar_->FindWindow(id);
        // Controls the help pane does not have are skipped.
        if (w == nullptr) continue;
        if (auto word = ToolTipWord(id, true, false)) w->SetToolTip(ToWx(WordText(*word)));
        // As over a tool of the tool bar, the tool tip's word shows in status pane 0 while the
        // pointer is over the control.
        w->Bind(wxEVT_ENTER_WINDOW, [this, id](wxMouseEvent& e) {
            if (auto word = ToolTipWord(id, true, helpBar_->Width().Widened())) {
                // The pane text is saved only if nothing is saved yet, so a second enter before a
                // leave does not store the tip as the text to restore.
                if (!paneTextUnderTip_) paneTextUnderTip_ = GetStatusBar()->GetStatusText(0);
                GetStatusBar()->SetStatusText(ToWx(WordText(*word)), 0);
            }
            e.Skip();
        });
        w->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
            if (paneTextUnderTip_) GetStatusBar()->SetStatusText(*paneTextUnderTip_, 0);
            paneTextUnderTip_.reset();
            e.Skip();
        });
    }

    // Pane widths are measured in the status bar's own font, so the bar made by CreateBars must
    // already exist.
    SetPaneWidths();
    heldDisplay_ = std::make_unique<CHeldFileDisplayWx>(*this);
    heldNotice_ = std::make_unique<CHeldFileNotice>(*heldDisplay_);
    SetHeldFileObserver(heldNotice_.get());
    timer_.SetOwner(this, kClockTimer);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { UpdateClock(); }, kClockTimer);
    // The first update is made directly so the clock and indicators show before the first tick.
    timer_.Start(kClockMillis);
    UpdateClock();

    SetTitle(ToWx(WordText(kProgramNameWord) + " " + GetVersionText()));
    Centre();
    TranslateMenu();
    UpdateFlowCommands();
    // The pane is shown when there is no configuration, or when the saved flag is nonzero.
    const bool shown =
        g_suiteConfig == nullptr || g_suiteConfig->GetRecord().U8(SuiteConfigRecord::helpPaneShown) != 0;
    if (shown)
        ShowHelpBar();
    else
        HideHelpBar();
    // Called now and on every size event, since the bars' final sizes are known only after layout.
    SetSmallestSize();
    // The bars' heights are known for sure only once the window is laid out on the screen.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        SetSmallestSize();
    });

    // Menu ids are turned back into commands by CommandOf, while the button bindings below pass
    // their ids unchanged.
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    for (int button : {kHelpHideButton, kHelpSearchButton, kHelpWidthButton})
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCommand(e.GetId()); }, button);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

// The held-file observer is cleared only while it is still this frame's notice, so an observer set
// elsewhere is left alone.
CMainFrame::~CMainFrame() {
    timer_.Stop();
    if (HeldFileObserver() == heldNotice_.get()) SetHeldFileObserver(nullptr);
}

// Builds the menu bar, then the tool bar, status bar and accelerators, and returns false at the
// first part that cannot be made.
bool CMainFrame::CreateBars() {
    auto* menuBar = new wxMenuBar;
    menuBar->Append(BuildMenu(kFileMenu), kTopMenuLabels[0]);
    menuBar->Append(BuildMenu(kViewMenu), kTopMenuLabels[1]);
    menuBar->Append(BuildMenu(kConfigMenu), kTopMenuLabels[2]);
    auto* start = new wxMenu;
    for (const StartMenuItem& item : kStartMenu)
        start->Append(CMainFrame::WxId(item.command), wxString::Format("Program %d", item.word));
    menuBar->Append(start, kTopMenuLabels[3]);
    menuBar->Append(BuildMenu(kHelpMenu), kTopMenuLabels[4]);
    SetMenuBar(menuBar);

    toolBar_ = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP);
    if (toolBar_ == nullptr) return false;
    const wxSize button(26, 20);
    toolBar_->SetToolBitmapSize(wxSize(16, 16));
    // A tool without a tool tip word uses word 0.
    auto tip = [](int id) { return ToWx(WordText(ToolTipWord(id, true, false).value_or(0))); };
    toolBar_->AddTool(WxId(frame_cmd::kLocationSelectTool), wxString(),
                      wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR),
                      tip(frame_cmd::kLocationSelectTool), wxITEM_NORMAL);
    toolBar_->AddSeparator();
    toolBar_->AddTool(WxId(frame_cmd::kAlarmConfigurationTool), wxString(),
                      wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_TOOLBAR),
                      tip(frame_cmd::kAlarmConfigurationTool), wxITEM_NORMAL);
    toolBar_->AddSeparator();
    toolBar_->AddTool(WxId(frame_cmd::kHelpPaneTool), wxString(),
                      wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR), tip(frame_cmd::kHelpPaneTool),
                      wxITEM_CHECK);
    for (int id :
         {frame_cmd::kLocationSelectTool, frame_cmd::kAlarmConfigurationTool, frame_cmd::kHelpPaneTool})
        toolBar_->SetToolLongHelp(WxId(id), tip(id));
    if (!toolBar_->Realize()) return false;

    wxStatusBar* status = CreateStatusBar(kPaneCount);
    if (status == nullptr) return false;

    // F1 toggles the help pane through kHelp; Shift+F1 enters context help.
    wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, WXK_F1, WxId(frame_cmd::kHelp)},
                                 {wxACCEL_SHIFT, WXK_F1, WxId(frame_cmd::kContextHelp)}};
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    return true;
}

// The message pane takes the remaining width (-1), and the fixed pane shows its word with two
// leading spaces. Indicator panes are sized for "SCRL", the widest of the three texts, plus 12
// pixels.
void CMainFrame::SetPaneWidths() {
    wxStatusBar* status = GetStatusBar();
    const wxString fixed = ToWx("  " + WordText(kFixedPaneWord));
    fixedPaneWidth_ = status->GetTextExtent(fixed).x + 8;
    clockPaneWidth_ = status->GetTextExtent(CFrameClock::kWidestText).x + 8;
    const int indicator = indicatorPaneWidth_ = status->GetTextExtent("SCRL").x + 12;
    const int widths[kPaneCount] = {-1, fixedPaneWidth_, clockPaneWidth_, indicator, indicator, indicator};
    const int styles[kPaneCount] = {wxSB_NORMAL, wxSB_FLAT,   wxSB_NORMAL,
                                    wxSB_NORMAL, wxSB_NORMAL, wxSB_NORMAL};
    status->SetStatusWidths(kPaneCount, widths);
    status->SetStatusStyles(kPaneCount, styles);
    status->SetStatusText(fixed, kFixedPane);
}

// With a fixed pane of 100, a clock of 80 and indicators of 40, the status bar needs 100 + 80 + 3
// × 40 + 120 + 24 = 444 pixels. That is then raised to the tool bar's width or the docked help
// pane plus 160, whichever is larger.
void CMainFrame::SetSmallestSize() {
    // The window can be made smaller until a part would be cut: the tool bar's tools, the status
    // panes of fixed width beside some of the message pane (and the size grip), and the help pane
    // at its docked width beside some of the view, its tabs and a few lines of its text whole.
    constexpr int kMessagePaneWidth = 120;
    constexpr int kGripWidth = 24;
    constexpr int kViewWidth = 160;
    int width = fixedPaneWidth_ + clockPaneWidth_ +
                static_cast<int>(std::size(kIndicatorTexts)) * indicatorPaneWidth_ + kMessagePaneWidth +
                kGripWidth;
    if (toolBar_ != nullptr) width = std::max(width, toolBar_->GetBestSize().x);
    int height = 0;
    if (helpBar_ != nullptr) {
        width = std::max(width, helpBar_->DockedWidth() + kViewWidth);
        height = helpBar_->SmallestHeight();
    }
    // Adding the frame's borders and bars turns the client-area minimum into a window minimum.
    const wxSize least = GetSize() - GetClientSize() + wxSize(width, height);
    // The minimum is set only when it changes, since this runs on every size event.
    if (least != GetMinSize()) SetMinSize(least);
}

void CMainFrame::TranslateMenu() {
    wxMenuBar* bar = GetMenuBar();
    for (std::size_t i = 0; i < kTopMenuWords.size(); ++i)
        bar->SetMenuLabel(i, MenuText(WordText(kTopMenuWords[i])));
    auto relabel = [bar](int command, int word) {
        wxMenuItem* item = bar->FindItem(WxId(command));
        if (item == nullptr) return;
        // The accelerator after the tab is kept, so translated labels keep their keys.
        const wxString accel = item->GetItemLabel().AfterFirst('\t');
        wxString label = MenuText(WordText(word));
        if (!accel.empty()) label << '\t' << accel;
        item->SetItemLabel(label);
    };
    for (const CommandWord& row : kMenuWords) relabel(row.command, row.word);
    // g_suiteConfig is dereferenced here, so translating needs a loaded configuration.
    CLauncher launcher(*g_suiteConfig, g_userSession);
    for (const StartMenuItem& item : kStartMenu) {
        relabel(item.command, item.word);
        // Probing with launch false enables a Start item only when its program is found.
        bar->Enable(WxId(item.command), launcher.LaunchSibling(item.word, false) != 0);
    }
}

void CMainFrame::SetFlows(IFrameFlows* flows) {
    flows_ = flows;
    UpdateFlowCommands();
}

// flows_ is repointed before ownership changes, so by the time the old owned flows are destroyed,
// flows_ already points at the new object.
void CMainFrame::AdoptFlows(std::unique_ptr<IFrameFlows> flows) {
    SetFlows(flows.get());
    ownedFlows_ = std::move(flows);
}

// Each flow command, in the menu and on the tool bar, is enabled exactly when flows are attached.
void CMainFrame::UpdateFlowCommands() {
    for (int command : kFlowCommands) {
        if (wxMenuItem* item = GetMenuBar()->FindItem(WxId(command))) item->Enable(flows_ != nullptr);
        if (toolBar_ && toolBar_->FindById(WxId(command)))
            toolBar_->EnableTool(WxId(command), flows_ != nullptr);
    }
}

// Does nothing without a session. Each command is disabled only where a menu item or tool for it
// exists.
void CMainFrame::ApplyUserRights() {
    if (g_userSession == nullptr) return;
    const RightsGreying grey = GreyingFor(*g_userSession);
    // The commands these grey have no menu item or button in this window; the flows refuse
    // them again themselves.
    wxMenuBar* bar = GetMenuBar();
    auto disable = [&](int command) {
        if (bar->FindItem(WxId(command))) bar->Enable(WxId(command), false);
        if (toolBar_ && toolBar_->FindById(WxId(command))) toolBar_->EnableTool(WxId(command), false);
    };
    if (grey.download) {
        disable(frame_cmd::kDownload);
        disable(frame_cmd::kDownloadAlt);
        disable(frame_cmd::kDownloadChecked);
    }
    if (grey.upload) disable(frame_cmd::kUpload);
    if (grey.save) disable(frame_cmd::kSave);
}

// Without a configuration, a default-constructed record supplies the session settings.
void CMainFrame::ResetSession() {
    static const SuiteConfigRecord kDefaults{};
    ::ResetSession(*model_, session_, download_, upload_,
                   g_suiteConfig ? g_suiteConfig->GetRecord() : kDefaults);
}

void CMainFrame::ShowHelpBar() {
    SetHelpShown(true);
}

void CMainFrame::HideHelpBar() {
    SetHelpShown(false);
}

// The pane's visibility, the menu tick and the tool state are set together, then Layout lets the
// sizer give the view the freed or taken width. toolBar_ is used unchecked because the help pane
// exists only after CreateBars succeeded.
void CMainFrame::SetHelpShown(bool shown) {
    if (helpBar_ == nullptr) return;
    helpShown_ = shown;
    helpBar_->Show(shown);
    GetMenuBar()->Check(WxId(frame_cmd::kHelpTopics), shown);
    toolBar_->ToggleTool(WxId(frame_cmd::kHelpPaneTool), shown);
    Layout();
}

void CMainFrame::ToggleHelpBar() {
    if (helpBar_ == nullptr) return;
    SetHelpShown(!helpShown_);
}

// The clock pane is rewritten only when Tick returns text, and an indicator only when its text
// differs, so unchanged panes are not redrawn each tick.
void CMainFrame::UpdateClock() {
    wxStatusBar* status = GetStatusBar();
    if (status == nullptr) return;
    if (clock_)
        if (auto text = clock_->Tick()) status->SetStatusText(ToWx(*text), kClockPane);
    const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
    for (int i = 0; i < 3; ++i) {
        const wxString text = wxGetKeyState(keys[i]) ? wxString(kIndicatorTexts[i]) : wxString();
        if (status->GetStatusText(kCapsPane + i) != text) status->SetStatusText(text, kCapsPane + i);
    }
}

// Empty when the frame has no status bar.
std::string CMainFrame::PaneText(int pane) const {
    return GetStatusBar() ? vt::FromWx(GetStatusBar()->GetStatusText(pane)) : std::string();
}

void CMainFrame::OnMenu(wxCommandEvent& e) {
    OnCommand(CommandOf(e.GetId()));
}

void CMainFrame::OnCommand(int command) {
    using namespace frame_cmd;
    // Start-menu commands are checked before the switch and always launch for real.
    for (const StartMenuItem& item : kStartMenu) {
        if (item.command == command) {
            CLauncher(*g_suiteConfig, g_userSession).LaunchSibling(item.word, true);
            return;
        }
    }
    switch (command) {
        case kNew:
            // The session is reset only on a Yes answer.
            if (vt::Ui().MessageBox(Owner(), WordText(kNewQuestionWord), WordText(kNewCaptionWord),
                                    vt::BoxIcon::Question, vt::BoxButtons::YesNo) == vt::BoxAnswer::Yes)
                ResetSession();
            return;
        case kLocationSelect:
        case kLocationSelectTool: return LocationSelect();
        case kPrintSetup: {
            wxPageSetupDialog dialog(this);
            dialog.ShowModal();
            return;
        }
        case kExit: Close(); return;
        case kAlarmConfiguration:
        case kAlarmConfigurationTool:
        case kDownload:
        case kDownloadAlt:
            if (flows_) flows_->RunDownloadFlow();
            return;
        // Runs the download only when the session holds right 0 of this module with the value 1.
        case kDownloadChecked:
            if (flows_ && g_userSession && g_userSession->HasRight(CUserSession::kThisModule, 0) == 1)
                flows_->RunDownloadFlow();
            return;
        case kUpload:
            if (flows_) flows_->RunUploadFlow(1);
            return;
        case kSave:
            if (flows_) flows_->SaveAlarmConfiguration();
            return;
        case kConfiguration: return RunConfiguration(false);
        case kAdvancedConfiguration: return RunConfiguration(true);
        case kHelpTopics:
        case kHelp:
        case kHelpPaneTool: return ToggleHelpBar();
        // Constructing wxContextHelp for this window starts context-help mode at once.
        case kContextHelp: {
            wxContextHelp help(this);
            return;
        }
        case kTechSupport: return ShowTechSupport();
        case kAbout: return ShowAbout();
        case kHelpHideButton: return HideHelpBar();
        case kHelpSearchButton:
            if (helpBar_) helpBar_->Search();
            return;
        // The tool tip is swapped to match the new widened state.
        case kHelpWidthButton:
            if (helpBar_) {
                const bool widened = helpBar_->ToggleWidth();
                if (auto word = ToolTipWord(kHelpWidthButton, true, widened))
                    helpBar_->FindWindow(kHelpWidthButton)->SetToolTip(ToWx(WordText(*word)));
            }
            return;
        default: return;
    }
}

// A zero result from the dialog means no choice was made, and nothing changes. Otherwise the
// session is reset, and with flows attached the chosen site's settings are loaded and then
// downloaded.
void CMainFrame::LocationSelect() {
    LocationChoice choice;
    std::int32_t flags = 0;
    const std::string title = WordText(kLocationTitleWord);
    const std::uint8_t* rights = g_userSession ? g_userSession->GetRightsTable(nullptr) : nullptr;
    if (TarrowDLLViewLocationSelect(Owner(), rights, title.c_str(), g_suiteConfig, images_.get(),
                                    officeNames_.get(), 0, &flags, &choice) == 0)
        return;
    ResetSession();
    if (flows_ == nullptr) return;
    flows_->LoadSiteSettings(g_suiteConfig->GetDataFolder(), choice);
    flows_->RunDownloadFlow();
}

// The configuration is reloaded only when the dialog reports a change.
void CMainFrame::RunConfiguration(bool advanced) {
    const std::uint8_t* rights = g_userSession ? g_userSession->GetRightsTable(nullptr) : nullptr;
    const int changed = advanced ? AmbrelDLLDisplayVantrelAdvanced(g_suiteConfig, rights, 0)
                                 : AmbrelDLLDisplayVantrelSimple(g_suiteConfig, rights, 0);
    if (changed != 0) g_suiteConfig->Load();
}

// The version list holds the working folder, a blank line, then the two libraries with their
// versions.
void CMainFrame::ShowAbout() {
    CSplashDlg about(WordText(kCompanyWord), WordText(kProgramNameWord), GetVersionText(), *g_userSession);
    about.SetAboutMode();
    about.AddVersionLine(g_suiteConfig->GetWorkingFolder(), std::nullopt);
    about.AddVersionLine(std::string(" "), std::nullopt);
    about.AddVersionLine(std::string("Ambrel.DLL"), std::string(AmbrelDLLGetVersion()));
    about.AddVersionLine(std::string("Tarrow.DLL"), std::string(TarrowDLLGetVersion()));
    vt::Ui().RunDialog(Owner(), about);
}

void CMainFrame::ShowTechSupport() {
    CTechSupportDlg support;
    vt::Ui().RunDialog(Owner(), support);
}

// The timer is stopped so no tick reaches a closing frame; Skip lets the default handling destroy
// the window.
void CMainFrame::OnClose(wxCloseEvent& e) {
    timer_.Stop();
    e.Skip();
}
