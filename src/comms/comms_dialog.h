// The exchange dialog (template 192) and its step engine. One exchange with a logger runs as a
// list of numbered steps: the generic ones (modem, dialling, waits, packet network, paging,
// hang-up) are run here, the session's own ones by the class derived from CCommsDlg (download,
// upload, memory upload) through five virtual operations. Each step starts at most one link
// request; the engine stops while it runs and goes on when the link reports its end. An error
// replaces the rest of the list by the hang-up steps of the connection and the dialog ends
// with a translated message.
//
// The logic is free of wx: it reaches its controls through the dialog view and the link
// through IExchangeLink. The window side (the hidden link window and the progress bar, the
// animation) comes from ICommsWindows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "comms/comms_steps.h"
#include "comms/exchange_link.h"
#include "link/link_command_list.h"
#include "suite/dialog_logic.h"

class CCommsDlg;
struct SessionRecord;

// The connection fields an exchange takes from the session record.
struct CommsSetup {
    std::uint8_t connectionType = 1;
    std::int32_t baudRate = 9600;
    std::uint8_t portIndex = 0;
    std::uint8_t crMode = 1;
    std::uint8_t pulseDial = 0;
    std::uint8_t loggerType = 255;
    std::uint8_t dialMode = 0;
    std::string modemInit;
    std::string telephone;
    std::string pager;
};

// The setup of a session record: the telephone, pager and dial mode only for the connection
// types that carry them (0, 2 and 5).
CommsSetup CommsSetupFromSession(const SessionRecord& record);

// The window side of the exchange dialog.
class ICommsWindows {
public:
    virtual ~ICommsWindows() = default;
    // Creates the hidden link window of the port and link kind whose requests report to
    // `dialog`, with the progress bar at `barRect` (dialog client coordinates).
    virtual std::unique_ptr<IExchangeLink> CreateLink(vt::IDialogView& view, CCommsDlg& dialog, int portIndex,
                                                      std::uint8_t linkKind, vt::ControlRect barRect) = 0;
    // Plays the animation in a loop, or stops it.
    virtual void PlayAnimation(vt::IDialogView& view, bool play) = 0;
};

class CCommsDlg : public vt::CDialogLogic {
public:
    enum : int {
        kLeftIcon = 1165,
        kRightIcon = 1166,
        kAnimation = 1164,
        kAbort = 2,
        kStatus = 1032,
        kBarPlaceholder = 1015,
        kPortLine = 1100,
        kTimeLabel = 1163,
        kTimeRemaining = 1162,
    };
    // Dialog results.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    CCommsDlg(std::string caption, const CommsSetup& setup);
    ~CCommsDlg() override;
    CCommsDlg(const CCommsDlg&) = delete;
    CCommsDlg& operator=(const CCommsDlg&) = delete;

    const char* TemplateName() const override { return "dialog192"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    void SetWindows(ICommsWindows* windows) { windows_ = windows; }
    // Icons 218 to 221 by number, set by the session before the dialog is shown.
    void SetIcons(int left, int right) {
        leftIcon_ = left;
        rightIcon_ = right;
    }

    bool OnInitDialog(vt::IDialogView& view) override;
    // Abort or Escape: asks the running request to cancel; the dialog ends by the error path.
    // From then on no step starts but the hang-up of the line, whether the link took the
    // cancel or lets the running request end by itself.
    void OnCancel(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView&) override {}

    // --- Session hooks, in this order. ---
    // Shows a session-specific message for the kept result; nonzero when it showed one.
    virtual int ReportError() { return 0; }
    // Writes the session's step codes from `count` on and answers the new count.
    virtual int AddSteps(int count) { return count; }
    // Runs before the generic handling of every step: starts the request of a session step
    // and answers its start answer, or -1 when it started nothing and the engine is to go on.
    // It may move stepIndex past steps it passes over.
    virtual int IssueStep() { return 0; }
    // Takes the reply of the request that just ended.
    virtual int OnReply() { return 0; }
    // Every step done without error. The base ends the dialog with OK.
    virtual int OnFinish();

    // --- The engine. ---
    int StartSession();
    int RunSteps();
    // The link reports the end of a request.
    int OnLinkDone();
    int Abort();
    // The link window's notices.
    void OnTimeRemaining(int seconds);
    void OnBaudRateChanged(std::int32_t baud);
    // The end of a request as the link window reports it: clears the time text, then OnLinkDone.
    int OnSessionDone();

    void UpdateCaption(std::int32_t baud);
    int AddPagerSteps(int index);
    void SetStatusText(const std::string& text);
    void SetTimeRemainingText(int seconds);
    // The port closed, with the modem reset written first on a modem line.
    void ClosePort();

    // State, for the sessions and tests.
    const StepList& Steps() const { return steps_; }
    int StepIndex() const { return stepIndex_; }
    int Result() const { return result_; }
    bool SessionStarted() const { return sessionStarted_; }
    std::uint8_t LoggerType() const { return loggerType_; }
    std::uint8_t ConnectionType() const { return connectionType_; }
    std::int32_t BaudRate() const { return baudRate_; }
    int PortIndex() const { return portIndex_; }
    const std::string& Caption() const { return caption_; }
    std::optional<int> EndedWith() const { return endedWith_; }
    // Whether a session request has ended without error in this exchange.
    bool SessionWorkDone() const { return sessionWorkDone_; }
    // Whether the user has pressed Abort.
    bool AbortAsked() const { return abortAsked_; }
    IExchangeLink* Link() { return link_.get(); }
    // Ends the exchange's hold on the line: the port closed (the modem reset written first on a
    // modem line), whatever still runs stopped, the link and its window gone. The destructor
    // does it too; a window that runs the dialog calls it before the dialog's window goes.
    void EndExchange();
    // Puts a link in place without windows (tests and tools drive the engine directly).
    void AttachLink(std::unique_ptr<IExchangeLink> link, vt::IDialogView& view);

protected:
    // The code at the current step.
    std::int32_t CurrentCode() const;
    void SetResult(int result) { result_ = result; }
    void SetLoggerType(std::uint8_t type) { loggerType_ = type; }
    void EndDialog(int result);
    vt::IDialogView* View() { return view_; }
    // The connection for session requests (null without one).
    CLoggerConnection* Connection() { return link_ ? link_->Connection() : nullptr; }
    // Writes the closing steps of the connection from `index`; answers the index after them.
    int AddClosingSteps(int index);
    // Writes a code at `index` and answers index + 1; the last entry of the list is never
    // written, so that every list ends in STEP_END.
    int PutStep(int index, std::int32_t code);
    // Writes STEP_END from `index` to the end of the list.
    void FillEnd(int index);
    int firstSessionStep_ = 0;  // where AddSteps began
    int sessionEnd_ = 0;        // the index after the session's steps
    StepList steps_{};
    int stepIndex_ = -1;

private:
    void RewriteForError();
    // Whether a step other than the hang-up of the line lies ahead in the list.
    bool WorkAhead() const;
    // The generic handling of a code; true when the engine is to go on at once.
    bool RunGenericStep(std::int32_t code);
    // A number the link refused to send: the exchange fails with the invalid-number message.
    void RefuseNumber(const std::string& number);
    std::int32_t WaitMillis(std::int32_t waitSeconds, std::int32_t carrierSeconds) const;
    // A status line of a word, " : " and a text.
    void SetStatusWord(int word, const std::string& text);

    std::string caption_;
    std::uint8_t connectionType_;
    std::int32_t baudRate_;
    std::uint8_t portIndex_;
    bool sessionStarted_ = false;
    std::string modemInitText_;
    std::string telephone_;
    std::uint8_t dialMode_ = 0;
    std::string pager_;
    int result_ = 0;
    std::uint8_t crMode_;
    std::uint8_t pulseDial_;
    LinkCommandList pagerCommands_;
    std::int32_t pagerBaud_ = 0;
    std::string pagerInit_;
    std::uint8_t pagerCharFormat_ = 0;
    std::uint8_t loggerType_;
    int leftIcon_ = 219;
    int rightIcon_ = 218;

    ICommsWindows* windows_ = nullptr;
    vt::IDialogView* view_ = nullptr;
    std::unique_ptr<IExchangeLink> link_;
    int lastTimeShown_ = 0;
    std::int64_t dialMonotonicMs_ = 0;
    bool sessionWorkDone_ = false;
    // The number (dial string or packet-network address) that the link refused to send, as it
    // holds characters other than dial characters; the exchange then ends with its message.
    std::optional<std::string> refusedNumber_;
    bool refusedNow_ = false;  // by the step just run
    bool abortAsked_ = false;
    std::optional<int> endedWith_;
    bool running_ = false;
};
