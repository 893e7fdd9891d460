// Dialog 232: remote programming of a logger without a serial session. All of its work is done
// while it initialises: the selected settings are composed into command buffers and either
// queued as SMS requests for the polling program, or written as one command file that is left
// in a command folder or sent over the internet. The dialog then tells the user what happened
// and closes on OK.
#pragma once

#include <string>

#include "logger/session_records.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;
class CCommandFileSender;
class CSuiteConfig;

enum class RemoteProgramOutcome { NotRun, Queued, LeftInCommandFolder, Sent, Failed };

class CRemoteProgramDlg final : public vt::CDialogLogic {
public:
    enum : int { kLine1 = 1154, kLine2 = 1155, kLine3 = 1156 };
    // The request of every SMS message.
    static constexpr const char* kRequestText = "Command SMS";
    // An SMS message that could not be queued for the polling program (a word of the program's
    // own list).
    static constexpr int kWordNotQueued = 2001;
    // The same, when the disk of the request file is full.
    static constexpr int kWordDiskFull = 2100;
    // The question before an upload that leaves telephone numbers behind and nothing else, by
    // road: an SMS, a command file, and a command file that carries no slot.
    static constexpr int kWordSmsSlotsNotSent = 2310;
    static constexpr int kWordInternetSlotsNotSent = 2311;
    static constexpr int kWordInternetNoSlotsSent = 2312;
    // The question that names every part left out, by road, and its lines.
    static constexpr int kWordSmsLeavesOut = 2550;
    static constexpr int kWordInternetLeavesOut = 2551;
    static constexpr int kWordLeftOutSlots = 2552;
    static constexpr int kWordLeftOutAllSlots = 2553;
    static constexpr int kWordLeftOutRates = 2554;
    static constexpr int kWordLeftOutProfiles = 2555;
    static constexpr int kWordLeftOutEntries = 2556;
    static constexpr int kWordLeftOutSecondChannels = 2557;
    static constexpr int kWordLeftOutChannelOptions = 2558;
    static constexpr int kWordLeftOutShortComment = 2559;

    // Copies the session record; the options and the model are used, not owned. The fifth
    // argument and the parent are not used.
    CRemoteProgramDlg(const UploadOptions* options, const SessionRecord* session, CAlarmConfig* model,
                      int sampleRate, int unused = 0, void* parent = nullptr);

    const char* TemplateName() const override { return "dialog232"; }
    // The caption and the three lines by mode (internet or SMS), and OK.
    std::span<const vt::ControlWord> ControlWords() const override;

    // The configuration that gives the data folder, the clocks, the command folder and the
    // proxy; the program's unless set.
    void SetConfig(const CSuiteConfig* config) { config_ = config; }
    // The internet sender; one over libcurl with the configuration's proxy unless set.
    void SetSender(CCommandFileSender* sender) { sender_ = sender; }

    // The question to ask before anything is composed: each part of the chosen settings that
    // the road (an SMS, or a command file) leaves out although the editor shows it for the
    // model's logger. Empty when the road carries everything.
    static std::string LeftOutQuestion(CAlarmConfig& model, const UploadOptions& options, bool commandFile);

    bool OnInitDialog(vt::IDialogView& view) override;
    // Ends with OK only when the settings went (queued, left or sent).
    void OnOK(vt::IDialogView& view) override;

    bool IsInternetMode() const { return session_.connectionType == kConnectionInternet; }
    // The sample rate in seconds that alarm levels are encoded with.
    int SampleRate() const { return sampleRate_; }
    RemoteProgramOutcome Outcome() const { return outcome_; }
    int SmsRequestsWritten() const { return requestsWritten_; }

private:
    void RunSms(vt::IDialogView& view, const CSuiteConfig& config);
    void RunInternet(vt::IDialogView& view, const CSuiteConfig& config);
    // The failure's box, then the dialog ends without the lines of a success.
    void Fail(vt::IDialogView& view, int word);
    void FailWith(vt::IDialogView& view, const std::string& text);
    // A composition that failed: the value that does not fit and its limits when one does not,
    // else the word.
    void FailToCompose(vt::IDialogView& view, int word);

    SessionRecord session_;
    int sampleRate_;
    CAlarmConfig* model_;
    const UploadOptions* options_;
    const CSuiteConfig* config_ = nullptr;
    CCommandFileSender* sender_ = nullptr;
    RemoteProgramOutcome outcome_ = RemoteProgramOutcome::NotRun;
    int requestsWritten_ = 0;
};
