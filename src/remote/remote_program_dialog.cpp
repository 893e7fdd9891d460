/*
 * Composes what remote programming sends and delivers it on one of two roads: SMS messages queued
 * as requests in the polling request file, or one command buffer handed to an internet sender.
 * OnInitDialog picks the road with IsInternetMode and runs it at once, and RunSms or RunInternet
 * leave their result in outcome_. OnOK ends the dialog with OK only for Queued,
 * LeftInCommandFolder or Sent. Every failure that FailWith handles sets Failed, shows an error
 * box, blanks the three lines and ends the dialog with cancel.
 */
#include "remote/remote_program_dialog.h"

#include <memory>

#include "logger/alarm_config.h"
#include "remote/command_delivery.h"
#include "remote/curl_transfer.h"
#include "remote/internet_delivery.h"
#include "remote/pollex_request_file.h"
#include "remote/remote_program_compose.h"
#include "sharedfiles/retry_file.h"
#include "suite/checked_format.h"
#include "suite/held_file_words.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

// Word numbers for the caption and the three lines on the SMS road; ControlWords hands out this
// table or the internet one, depending on the road.
constexpr vt::ControlWord kSmsWords[] = {
    {vt::kDialogCaption, 961},
    {CRemoteProgramDlg::kLine1, 962},
    {CRemoteProgramDlg::kLine2, 963},
    {CRemoteProgramDlg::kLine3, 964},
    {vt::kIdOk, 0},
};
// After a successful send, RunInternet rewrites every entry here except kIdOk, so the senders' own
// texts on these controls are replaced by these words.
constexpr vt::ControlWord kInternetWords[] = {
    {vt::kDialogCaption, 1046},
    {CRemoteProgramDlg::kLine1, 1047},
    {CRemoteProgramDlg::kLine2, 1048},
    {CRemoteProgramDlg::kLine3, 1049},
    {vt::kIdOk, 0},
};

// What the internet senders show and do, on the dialog's view.
class DeliveryOnView final : public IDeliveryView {
public:
    // Keeps only a reference, so the view must outlive the adapter; RunInternet keeps it on its
    // stack for the single delivery call.
    explicit DeliveryOnView(vt::IDialogView& view) : view_(view) {}
    void SetCaption(const std::string& text) override { view_.SetText(vt::kDialogCaption, text); }
    void SetLine(int control, const std::string& text) override { view_.SetText(control, text); }
    // A close of the window, as the user's: the dialog ends without success.
    void PostClose() override { view_.EndDialog(vt::kIdCancel); }
    void* Owner() override { return view_.Owner(); }

private:
    vt::IDialogView& view_;
};

// "1, 2, 5" of indexes counted from 0.
std::string Numbers(const std::vector<int>& items) {
    std::string text;
    // Each index is shown plus one, with ", " between items: {0, 1, 4} gives "1, 2, 5", and an
    // empty list gives an empty string.
    for (const int item : items) text += (text.empty() ? "" : ", ") + std::to_string(item + 1);
    return text;
}

// Copies the session's delivery fields through RecordText; any nonzero ftpPassive counts as
// passive.
InternetDeliverySettings DeliverySettings(const SessionRecord& s) {
    InternetDeliverySettings d;
    d.loggerNumber = RecordText(s.loggerNumber);
    d.uploadUrl = RecordText(s.uploadUrl);
    d.ftpHost = RecordText(s.ftpHost);
    d.ftpFolder = RecordText(s.ftpFolder);
    d.ftpUser = RecordText(s.ftpUser);
    d.ftpPassword = RecordText(s.ftpPassword);
    d.ftpPassive = s.ftpPassive != 0;
    d.ftpPort = s.ftpPort;
    return d;
}

}  // namespace

// The session pointer is dereferenced here, so it must not be null. A null model or options is
// allowed and is reported as an upload failure by OnInitDialog. The unnamed int and void* are
// ignored.
CRemoteProgramDlg::CRemoteProgramDlg(const UploadOptions* options, const SessionRecord* session,
                                     CAlarmConfig* model, int sampleRate, int, void*)
    : session_(*session), sampleRate_(sampleRate), model_(model), options_(options) {}

std::span<const vt::ControlWord> CRemoteProgramDlg::ControlWords() const {
    if (IsInternetMode()) return kInternetWords;
    return kSmsWords;
}

std::string CRemoteProgramDlg::LeftOutQuestion(CAlarmConfig& model, const UploadOptions& options,
                                               bool commandFile) {
    // An empty string means nothing chosen is left out.
    const std::vector<LeftOutPart> parts = PartsLeftOut(model, options, commandFile);
    if (parts.empty()) return {};
    // Zero for a command file of types 14 and 15, which carries no telephone block, so those texts
    // name no count of slots sent.
    const int slots = TelephoneSlotsSent(model, commandFile);
    // Numbers left behind and nothing else: the question of the telephone slots alone.
    if (parts.size() == 1 && parts[0].kind == LeftOutKind::TelephoneSlots) {
        const std::string items = Numbers(parts[0].items);
        if (slots == 0) return vt::CheckedFormat(WordText(kWordInternetNoSlotsSent), {items});
        return vt::CheckedFormat(WordText(commandFile ? kWordInternetSlotsNotSent : kWordSmsSlotsNotSent),
                                 {slots, items});
    }
    // Every left-out part becomes one line, joined with newlines, and the joined text is set into
    // the road's overall question.
    std::string lines;
    for (const LeftOutPart& part : parts) {
        const std::string items = Numbers(part.items);
        std::string line;
        switch (part.kind) {
            case LeftOutKind::TelephoneSlots:
                line = slots == 0 ? vt::CheckedFormat(WordText(kWordLeftOutAllSlots), {items})
                                  : vt::CheckedFormat(WordText(kWordLeftOutSlots), {items, slots});
                break;
            case LeftOutKind::RatesOfChange:
                line = vt::CheckedFormat(WordText(kWordLeftOutRates), {items});
                break;
            case LeftOutKind::Profiles:
                line = vt::CheckedFormat(WordText(kWordLeftOutProfiles), {items});
                break;
            case LeftOutKind::AlarmEntries:
                // The count of entries the road carries goes in after the entry numbers, for
                // example seven for the remote entry block.
                line = vt::CheckedFormat(WordText(kWordLeftOutEntries),
                                         {items, AlarmEntriesSent(model, commandFile)});
                break;
            case LeftOutKind::SecondChannels:
                line = vt::CheckedFormat(WordText(kWordLeftOutSecondChannels), {items});
                break;
            case LeftOutKind::ChannelOptions:
                line = vt::CheckedFormat(WordText(kWordLeftOutChannelOptions), {items});
                break;
            case LeftOutKind::ShortComment: line = WordText(kWordLeftOutShortComment); break;
        }
        lines += (lines.empty() ? "" : "\n") + line;
    }
    return vt::CheckedFormat(WordText(commandFile ? kWordInternetLeavesOut : kWordSmsLeavesOut), {lines});
}

bool CRemoteProgramDlg::OnInitDialog(vt::IDialogView& view) {
    // An injected config_ takes precedence over the global one.
    const CSuiteConfig* config = config_ ? config_ : g_suiteConfig;
    if (config == nullptr || model_ == nullptr || options_ == nullptr) {
        Fail(view, kWordUploadFailed);
        // Still returns true: the failure has already been shown and the dialog has already ended.
        return true;
    }
    if (IsInternetMode())
        RunInternet(view, *config);
    else
        RunSms(view, *config);
    return true;
}

void CRemoteProgramDlg::OnOK(vt::IDialogView& view) {
    const bool went = outcome_ == RemoteProgramOutcome::Queued ||
                      outcome_ == RemoteProgramOutcome::LeftInCommandFolder ||
                      outcome_ == RemoteProgramOutcome::Sent;
    view.EndDialog(went ? vt::kIdOk : vt::kIdCancel);
}

void CRemoteProgramDlg::Fail(vt::IDialogView& view, int word) {
    FailWith(view, WordText(word));
}

void CRemoteProgramDlg::FailWith(vt::IDialogView& view, const std::string& text) {
    outcome_ = RemoteProgramOutcome::Failed;
    ShowErrorBox(view.Owner(), "%s", text.c_str());
    // Nothing went: the lines that tell where the settings went are not shown, and the dialog
    // ends by itself.
    for (int line : {kLine1, kLine2, kLine3}) view.SetText(line, "");
    view.EndDialog(vt::kIdCancel);
}

void CRemoteProgramDlg::FailToCompose(vt::IDialogView& view, int word) {
    // Uses the same road flag as the composition, so the reported value is the first one that
    // fails on this road. When every value fits, the composition failed because the settings do
    // not fit the buffer, and the generic word is shown.
    if (const std::optional<RangeFailure> range =
            FindRemoteRangeFailure(*model_, *options_, sampleRate_, IsInternetMode()))
        return FailWith(view, FormatRangeErrorMessage(*range));
    Fail(view, word);
}

void CRemoteProgramDlg::RunSms(vt::IDialogView& view, const CSuiteConfig& config) {
    const std::optional<std::vector<CommandBytes>> messages =
        ComposeSmsMessages(*model_, *options_, sampleRate_);
    if (!messages) return FailToCompose(view, kWordNotQueued);
    // Each message becomes a separate SMS request with the same telephone and type; time is read
    // again for each request.
    CPollexRequestFile requests(config.GetDataFolder(), 0, 0, &config);
    bool allWritten = true;
    bool diskFull = false;
    int heldCause = kCauseNone;
    for (const CommandBytes& message : *messages) {
        PollexRequestFields fields;
        fields.text = kRequestText;
        fields.type = PollexRequest::kTypeSms;
        fields.time = config.GetLoggerNow(nullptr);
        fields.telephone = RecordText(session_.loggerNumber);
        fields.payload = message;
        // Only a return of 1 counts as written; any other result leaves allWritten false, and the
        // loop carries on unless the file was held.
        if (requests.AddRequest(fields, false) == 1) {
            ++requestsWritten_;
        } else {
            allWritten = false;
            // Sticky: one disk-full failure among several messages is enough to report a full
            // disk.
            diskFull = diskFull || requests.LastCause() == kCauseDiskFull;
            // Another program held the file through every try: the next message would wait as
            // long again.
            if (IsHeldCause(requests.LastCause())) {
                heldCause = requests.LastCause();
                break;
            }
        }
    }
    // A message that could not be queued is never reported as queued; a full disk is said, and
    // the request file when another program held it.
    if (!allWritten && !diskFull && heldCause != kCauseNone)
        return FailWith(view, WriteFailedText(WordText(kWordNotQueued), heldCause, requests.LastPath()));
    if (!allWritten) return Fail(view, diskFull ? kWordDiskFull : kWordNotQueued);
    // Reached only when every message was written.
    outcome_ = RemoteProgramOutcome::Queued;
}

void CRemoteProgramDlg::RunInternet(vt::IDialogView& view, const CSuiteConfig& config) {
    DeliveryOnView delivery(view);
    const std::optional<std::vector<std::uint8_t>> buffer =
        ComposeCommandBuffer(*model_, *options_, sampleRate_);
    if (!buffer) return FailToCompose(view, kWordUploadFailed);
    LoggerTime now;
    // The time is read once for the whole delivery.
    config.GetNow(&now, 0);
    std::unique_ptr<CurlHttpClient> http;
    std::unique_ptr<CurlFtpClient> ftp;
    std::unique_ptr<CCommandFileSender> own;
    // An injected sender is used as it is. Otherwise this call builds its own, and because the
    // clients are declared before the sender, they are destroyed after it.
    CCommandFileSender* sender = sender_;
    if (sender == nullptr) {
        http = std::make_unique<CurlHttpClient>();
        ftp = std::make_unique<CurlFtpClient>();
        own =
            std::make_unique<CCommandFileSender>(*http, *ftp, ReadProxySettings(config.GetProxySettings(0)));
        sender = own.get();
    }
    // Maps each delivery result onto outcome_, which OnOK then reads.
    switch (DeliverCommandBuffer(config.GetRecord(), now, *buffer, DeliverySettings(session_), *sender,
                                 &delivery)) {
        case CommandDelivery::LeftInCommandFolder:
            outcome_ = RemoteProgramOutcome::LeftInCommandFolder;
            break;
        case CommandDelivery::Sent:
            outcome_ = RemoteProgramOutcome::Sent;
            // The senders' texts say the file is on its way; now that the server has taken
            // it, the dialog says where the settings went, as when the file is left in a folder.
            for (const vt::ControlWord& text : kInternetWords)
                if (text.control != vt::kIdOk) view.SetText(text.control, WordText(text.word));
            break;
        // Unlike a compose failure, no error box is shown and the dialog is not ended here.
        case CommandDelivery::Failed: outcome_ = RemoteProgramOutcome::Failed; break;
    }
}
