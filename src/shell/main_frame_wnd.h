// The program's main window: the translated menu, the tool bar, the status bar with its
// logger clock, the help pane at the right edge and the logo view. It owns what every flow
// works on for the whole run (the alarm configuration, the logger-type images, the office
// names) and turns each command into a flow or a service of the shell. The editor's flows
// reach it through IFrameFlows; their commands stay disabled until one is attached.
#pragma once

#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/timer.h>

#include <memory>
#include <optional>
#include <string>

#include "logger/session_records.h"
#include "shell/frame_clock.h"
#include "shell/frame_flows.h"

class CAlarmConfig;
class CHeldFileDisplayWx;
class CHeldFileNotice;
class CHelpBar;
class COfficeNames;
class CTypeImageList;
class CVantrelView;
class wxBoxSizer;
class wxToolBar;

// The program's icon at the sizes a window manager asks for.
wxIconBundle ProgramIcons();

class CMainFrame final : public wxFrame {
public:
    static constexpr int kClockTimer = 1;
    static constexpr int kClockMillis = 500;
    enum Pane : int { kMessagePane, kFixedPane, kClockPane, kCapsPane, kNumPane, kScrollPane, kPaneCount };

    // wx takes menu and tool ids below 32767: a command number keeps its low 15 bits as its
    // item id, and every command number has the top bit of 16 set.
    static constexpr int WxId(int command) { return command & 0x7fff; }
    static constexpr int CommandOf(int itemId) { return itemId | 0x8000; }

    // Builds the whole window (hidden). Created() is false when a bar or the window could not be
    // made; the start-up then ends the program.
    CMainFrame();
    ~CMainFrame() override;

    bool Created() const { return created_; }
    // This window as the native owner of boxes and dialogs.
    void* Owner() { return static_cast<wxWindow*>(this); }

    void ApplyUserRights();
    void ShowHelpBar();
    void HideHelpBar();
    void ToggleHelpBar();
    bool HelpShown() const { return helpShown_; }
    CHelpBar* HelpBar() const { return helpBar_; }

    // Attaches the editor's flows (not owned; null detaches) and enables their commands.
    void SetFlows(IFrameFlows* flows);
    // Attaches flows that the window keeps for its lifetime.
    void AdoptFlows(std::unique_ptr<IFrameFlows> flows);
    // The command handlers, callable by tests as the menu calls them.
    void OnCommand(int command);
    // One tick of the clock timer.
    void UpdateClock();
    std::string PaneText(int pane) const;

    // Back to a new session: the model and the three records to their reset values.
    void ResetSession();
    SessionRecord& GetSessionRecord() { return session_; }
    DownloadOptions& GetDownloadOptions() { return download_; }
    UploadOptions& GetUploadOptions() { return upload_; }
    CAlarmConfig& Model() { return *model_; }
    const CTypeImageList* Images() const { return images_.get(); }
    const COfficeNames& OfficeNames() const { return *officeNames_; }

private:
    bool CreateBars();
    void TranslateMenu();
    void SetHelpShown(bool shown);
    void UpdateFlowCommands();
    void SetPaneWidths();
    // The least size at which every part of the window is whole.
    void SetSmallestSize();
    void LocationSelect();
    void RunConfiguration(bool advanced);
    void ShowAbout();
    void ShowTechSupport();
    void OnMenu(wxCommandEvent& e);
    void OnClose(wxCloseEvent& e);

    std::unique_ptr<CTypeImageList> images_;
    std::unique_ptr<CAlarmConfig> model_;
    std::unique_ptr<COfficeNames> officeNames_;
    std::unique_ptr<CFrameClock> clock_;
    // What the window shows while an open waits for a file that another program holds.
    std::unique_ptr<CHeldFileDisplayWx> heldDisplay_;
    std::unique_ptr<CHeldFileNotice> heldNotice_;
    SessionRecord session_;
    DownloadOptions download_;
    UploadOptions upload_;
    CHelpBar* helpBar_ = nullptr;
    // Status pane 0's text while a help-pane tool tip's word stands in it.
    std::optional<wxString> paneTextUnderTip_;
    CVantrelView* view_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;
    wxToolBar* toolBar_ = nullptr;
    wxTimer timer_;
    IFrameFlows* flows_ = nullptr;
    std::unique_ptr<IFrameFlows> ownedFlows_;
    bool helpShown_ = true;
    bool created_ = false;
    int fixedPaneWidth_ = 0;
    int clockPaneWidth_ = 0;
    int indicatorPaneWidth_ = 0;
};
