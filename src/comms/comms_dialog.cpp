/*
 * Runs one exchange with a logger as a dialog. It first builds a fixed-size list of step codes:
 * the modem, telephone or pad opening, then the session's own steps from AddSteps, then the
 * closing steps, with STEP_END filling the rest. RunSteps then walks the list. Each generic step
 * goes to the IExchangeLink, and the walk pauses while the link is busy until OnLinkDone or
 * OnSessionDone resumes it. The list, stepIndex_, result_, abortAsked_ and refusedNumber_ are
 * shared by these methods. A failure or an abort replaces the list with a short hang-up list, and
 * the exchange ends with OnFinish or Abort. OnInitDialog must run first, or AttachLink must supply
 * the link, because every step goes through link_.
 */
#include "comms/comms_dialog.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "comms/comms_errors.h"
#include "link/link_request.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "suite/word_table.h"

namespace {

// Control ids paired with the word numbers of their labels; ControlWords hands this table to the
// view.
constexpr vt::ControlWord kCommsWords[] = {
    {CCommsDlg::kAbort, 519},
    {CCommsDlg::kTimeLabel, 971},
};

// Status words of the steps.
constexpr int kWordModemReset = 466;
constexpr int kWordModemSetup = 467;
constexpr int kWordDial = 468;
constexpr int kWordDialWake = 469;
constexpr int kWordWaitAfterWake = 470;
constexpr int kWordDialPager = 471;
constexpr int kWordSendPage = 472;
constexpr int kWordWaitAfterPage = 473;
// OnCancel chooses between these two words by whether the link's RequestCancel answers nonzero.
constexpr int kWordCancelAsked = 861;
constexpr int kWordNothingToCancel = 862;
constexpr int kWordSeconds = 193;
constexpr int kWordMinutes = 194;
// The message of a number that holds characters other than dial characters.
constexpr int kWordInvalidNumber = 578;

// Line codes of SetCommParams.
constexpr std::uint8_t kLineN8 = 0;
// Used for the pad call, which switches the line to E7 and back to N8 afterwards.
constexpr std::uint8_t kLineE7 = 1;
// The logger type that wants a DTR pulse after a page.
constexpr std::uint8_t kDtrPulseType = 55;
// A connection whose link kind is this value dials with its own carrier wait in RunGenericStep.
constexpr int kLinkKindType5 = 17;

// Logger types that need time to settle after the carrier comes.
constexpr std::uint8_t kSettleTypes[] = {10, 12, 13, 50, 51, 60, 62, 65, 67, 68, 69, 72, 82};

// Openings of the list.
constexpr std::int32_t kWakeCallOpening[] = {
    STEP_ESCAPE,     STEP_MODEM_RESET,         STEP_ANSWER_OFF, STEP_MODEM_SETUP_STD,
    STEP_MODEM_INIT, STEP_DIAL_WAKE_NUMBER,    STEP_ESCAPE,     STEP_HANG_UP,
    STEP_ANSWER_OFF, STEP_WAIT_AFTER_WAKE_CALL};
// In StartSession this opening is followed by STEP_SEND_PAGE (only when there are pager commands),
// then kAfterPage, then kDialTail, so the line is hung up and waited on before the logger itself
// is dialled.
constexpr std::int32_t kPageOpening[] = {STEP_ESCAPE,           STEP_MODEM_RESET,
                                         STEP_ANSWER_OFF,       STEP_MODEM_SETUP_STD,
                                         STEP_PAGER_MODEM_INIT, STEP_DIAL_PAGER_SERVICE};
constexpr std::int32_t kAfterPage[] = {STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF, STEP_WAIT_AFTER_PAGE};
// Ends every telephone opening and is the whole opening of a modem connection; its STEP_DIAL dials
// telephone_.
constexpr std::int32_t kDialTail[] = {STEP_ESCAPE,      STEP_MODEM_RESET, STEP_ANSWER_OFF,
                                      STEP_MODEM_SETUP, STEP_MODEM_INIT,  STEP_DIAL};
constexpr std::int32_t kPadOpening[] = {STEP_LINE_E7, STEP_PAD_CALL, STEP_LINE_N8};
// Closing steps, and what an error leaves of the list.
constexpr std::int32_t kModemClosing[] = {STEP_ESCAPE, STEP_HANG_UP, STEP_ANSWER_OFF};
// RewriteForError puts one of the two error lists in place of the whole list, so after an error
// only these steps run.
constexpr std::int32_t kPadClosing[] = {STEP_LINE_E7, STEP_PAD_RECALL, STEP_PAD_CLEAR, STEP_LINE_N8};
constexpr std::int32_t kModemErrorList[] = {STEP_ESCAPE, STEP_HANG_UP, STEP_MODEM_RESET};
constexpr std::int32_t kPadErrorList[] = {STEP_LINE_E7, STEP_PAD_RECALL, STEP_PAD_CLEAR};

// Without g_suiteConfig the helpers below answer 0, empty text or false instead of reading the
// record.
const SuiteConfigRecord* Config() {
    return g_suiteConfig ? &g_suiteConfig->GetRecord() : nullptr;
}

std::int32_t ConfigI32(ConfigField f) {
    const SuiteConfigRecord* c = Config();
    return c ? c->I32(f) : 0;
}

std::string ConfigText(ConfigField f) {
    const SuiteConfigRecord* c = Config();
    return c ? std::string(c->Text(f)) : std::string();
}

// A byte of the port's modem definition.
bool ModemFlag(int portIndex, std::size_t position) {
    // A port outside 0..kPorts-1 answers false instead of indexing the modem table; a byte of 0 is
    // false and any other value is true.
    const SuiteConfigRecord* c = Config();
    if (!c || portIndex < 0 || portIndex >= SuiteConfigRecord::kPorts) return false;
    return c->U8(SuiteConfigRecord::modems.At(portIndex, position, 1)) != 0;
}

// Answers 0 without a configuration; the value is passed on to DialNumber.
std::int32_t NowOnConfigClock() {
    return g_suiteConfig ? g_suiteConfig->GetNow(nullptr, 0) : 0;
}

// True when the list holds any code missing from `allowed`. With aboveZeroOnly, codes of 0 or
// below are skipped. RewriteForError uses this to tell whether anything except STEP_END is left.
bool HoldsCodeOutside(const StepList& steps, std::initializer_list<std::int32_t> allowed,
                      bool aboveZeroOnly) {
    for (std::int32_t code : steps) {
        if (aboveZeroOnly && code <= 0) continue;
        if (std::find(allowed.begin(), allowed.end(), code) == allowed.end()) return true;
    }
    return false;
}

}  // namespace

CommsSetup CommsSetupFromSession(const SessionRecord& record) {
    CommsSetup s;
    s.connectionType = record.connectionType;
    s.baudRate = static_cast<std::int32_t>(record.baudRate);
    s.portIndex = record.portIndex;
    s.crMode = record.crMode;
    s.pulseDial = record.pulseDial;
    s.loggerType = record.loggerType;
    s.modemInit = std::string(RecordText(record.modemInit));
    s.telephone = std::string(RecordText(record.telephone));
    s.pager = std::string(RecordText(record.pager));
    s.dialMode = record.dialMode;
    return s;
}

CCommsDlg::CCommsDlg(std::string caption, const CommsSetup& setup)
    : caption_(std::move(caption)),
      connectionType_(setup.connectionType),
      baudRate_(setup.baudRate),
      portIndex_(setup.portIndex),
      modemInitText_(setup.modemInit),
      crMode_(setup.crMode),
      pulseDial_(setup.pulseDial),
      loggerType_(setup.loggerType) {
    // The numbers and dial mode are taken only for telephone, pad and modem connections; other
    // connections keep the members' defaults.
    if (connectionType_ == kCommsTelephone || connectionType_ == kCommsPad ||
        connectionType_ == kCommsModem) {
        telephone_ = setup.telephone;
        pager_ = setup.pager;
        dialMode_ = setup.dialMode;
    }
    if (const SuiteConfigRecord* c = Config()) {
        pagerBaud_ = BaudCodeToRate(c->U8(SuiteConfigRecord::pagerBaudCode));
        // The pager init string is read only for a port index below kPorts.
        if (portIndex_ < SuiteConfigRecord::kPorts) {
            const ConfigField row = SuiteConfigRecord::pagerInitStrings.Row(portIndex_);
            pagerInit_ = std::string(c->Text(row));
        }
        pagerCharFormat_ = c->U8(SuiteConfigRecord::pagerCharFormat);
    }
    // Every slot starts as STEP_END, so a list that has not been built ends at once.
    steps_.fill(STEP_END);
}

// Ending the exchange here closes the port and shuts the link down even when the dialog is
// destroyed mid-exchange.
CCommsDlg::~CCommsDlg() {
    EndExchange();
}

// Does nothing without a link, so a second call is harmless. The port is closed (with a modem
// reset first on modem connections) before the link is shut down and released.
void CCommsDlg::EndExchange() {
    if (!link_) return;
    ClosePort();
    link_->Shutdown();
    link_.reset();
}

std::span<const vt::ControlWord> CCommsDlg::ControlWords() const {
    return kCommsWords;
}

// Supplies the link and view without OnInitDialog; no session is started here.
void CCommsDlg::AttachLink(std::unique_ptr<IExchangeLink> link, vt::IDialogView& view) {
    link_ = std::move(link);
    view_ = &view;
}

bool CCommsDlg::OnInitDialog(vt::IDialogView& view) {
    view_ = &view;
    view.SetText(vt::kDialogCaption, caption_);
    view.SetPicture(kLeftIcon, leftIcon_);
    view.SetPicture(kRightIcon, rightIcon_);
    view.SetText(kTimeRemaining, "");
    UpdateCaption(baudRate_);
    // With windows_, the link is created in the rectangle of the hidden bar placeholder. If there
    // is no windows_ or no link comes back, the dialog ends as cancelled.
    if (windows_) {
        windows_->PlayAnimation(view, true);
        const vt::ControlRect bar = view.GetControlRect(kBarPlaceholder);
        view.Show(kBarPlaceholder, false);
        link_ = windows_->CreateLink(view, *this, portIndex_, LinkKindOfConnection(connectionType_), bar);
    }
    if (!link_) {
        EndDialog(kIdCancel);
        return true;
    }
    StartSession();
    return true;
}

void CCommsDlg::OnCancel(vt::IDialogView&) {
    // Once asked, Abort is not asked again: a second cancel would cut short the hang-up.
    if (!sessionStarted_ || !link_ || abortAsked_) return;
    // abortAsked_ is also read by RunSteps, OnLinkDone and RewriteForError, which then turn the
    // rest of the exchange into a hang-up.
    abortAsked_ = true;
    SetStatusText(WordText(link_->RequestCancel() != 0 ? kWordCancelAsked : kWordNothingToCancel));
}

int CCommsDlg::OnFinish() {
    EndDialog(kIdOk);
    return 0;
}

// Once endedWith_ holds a nonzero result, later calls do nothing, so whichever of OnFinish, Abort
// or a port error ends the dialog first decides the result.
void CCommsDlg::EndDialog(int result) {
    if (endedWith_) return;
    endedWith_ = result;
    if (view_) view_->EndDialog(result);
}

int CCommsDlg::PutStep(int index, std::int32_t code) {
    // The last entry stays STEP_END whatever a session asks, so every list ends.
    if (index >= 0 && index < kStepListSize - 1) steps_[static_cast<std::size_t>(index)] = code;
    // Answers index + 1 even when the write was dropped, so counts keep growing past the list;
    // FillEnd and the bounds checks tolerate that. For example, index kStepListSize - 1 writes
    // nothing and answers kStepListSize.
    return index + 1;
}

// Modem connections close with escape, hang-up and answer-off. Pad connections close with E7,
// recall, clear and N8. Any other connection adds nothing.
int CCommsDlg::AddClosingSteps(int index) {
    if (IsModemConnection(connectionType_)) {
        for (std::int32_t code : kModemClosing) index = PutStep(index, code);
    } else if (connectionType_ == kCommsPad) {
        for (std::int32_t code : kPadClosing) index = PutStep(index, code);
    }
    return index;
}

// A negative index is clamped to 0; an index at or beyond the list size writes nothing.
void CCommsDlg::FillEnd(int index) {
    for (int i = std::max(index, 0); i < kStepListSize; ++i) steps_[static_cast<std::size_t>(i)] = STEP_END;
}

int CCommsDlg::StartSession() {
    sessionStarted_ = true;
    // The port must open before any step is queued; if it fails, the error is shown and the dialog
    // ends as cancelled with -1.
    const int opened = link_->OpenPort(portIndex_, baudRate_, crMode_ != 0);
    if (opened != 0) {
        ShowPortOpenError(view_ ? view_->Owner() : nullptr, opened, portIndex_, link_->LastOpenFailure());
        EndDialog(kIdCancel);
        return -1;
    }
    int count = 0;
    const auto put = [&](std::span<const std::int32_t> codes) {
        for (std::int32_t code : codes) count = PutStep(count, code);
    };
    // A telephone wake call gives 10 opening steps plus the 6 of kDialTail, so the session starts
    // at index 16. A modem connection starts at index 6. A telephone dial mode that is neither
    // wake call nor page gets only kDialTail.
    if (connectionType_ == kCommsTelephone) {
        if (dialMode_ == kDialWakeCall) {
            put(kWakeCallOpening);
        } else if (dialMode_ == kDialPage) {
            put(kPageOpening);
            count = AddPagerSteps(count);
            put(kAfterPage);
        }
        put(kDialTail);
    } else if (connectionType_ == kCommsModem) {
        put(kDialTail);
    } else if (connectionType_ == kCommsPad) {
        put(kPadOpening);
    }
    // firstSessionStep_ and sessionEnd_ bound the session's own steps; RewriteForError compares
    // stepIndex_ against them when a hang-up fails.
    firstSessionStep_ = count;
    count = AddSteps(count);
    sessionEnd_ = count;
    count = AddClosingSteps(count);
    FillEnd(count);
    // -1 makes the first increment in RunSteps land on index 0.
    stepIndex_ = -1;
    return RunSteps();
}

std::int32_t CCommsDlg::CurrentCode() const {
    // Answers STEP_END outside the list, including the -1 held before the first step and after a
    // rewrite.
    if (stepIndex_ < 0 || stepIndex_ >= kStepListSize) return STEP_END;
    return steps_[static_cast<std::size_t>(stepIndex_)];
}

void CCommsDlg::RewriteForError() {
    // Clears the whole list before writing, and resets stepIndex_ so the loop in RunSteps resumes
    // at the new list's first step.
    const auto replaceBy = [this](std::span<const std::int32_t> codes) {
        steps_.fill(STEP_END);
        int i = 0;
        for (std::int32_t code : codes) i = PutStep(i, code);
        stepIndex_ = -1;
    };
    if (IsModemConnection(connectionType_)) {
        const std::int32_t code = CurrentCode();
        // The wake-up call may fail: the logger only has to hear it ring. A number that was
        // never dialled cannot ring it, and an aborted exchange ends as cancelled.
        if (code == STEP_DIAL_WAKE_NUMBER && !refusedNumber_ && !abortAsked_) {
            result_ = 0;
            return;
        }
        // Once the list holds only the hang-up steps, their own failures change nothing.
        if (!HoldsCodeOutside(steps_, {STEP_END}, true)) return;
        // For example, when a hang-up fails before firstSessionStep_, the error is dropped and the
        // list stays as it is. When it fails at or after sessionEnd_, the error is dropped but the
        // error list still replaces the rest. When it fails inside the session, the error stands.
        if (code == STEP_HANG_UP && !abortAsked_) {
            // The hang-up of the wake-up call does not stop the exchange: the session's own
            // steps still follow. A hang-up after them that fails ends the line all the same.
            if (stepIndex_ < firstSessionStep_) {
                result_ = 0;
                return;
            }
            if (stepIndex_ >= sessionEnd_) result_ = 0;
        }
        replaceBy(kModemErrorList);
    } else if (connectionType_ == kCommsPad) {
        // On a pad connection the list is replaced only while it still holds a code other than the
        // pad line and call steps; once only those remain, a failure leaves the list as it is.
        if (HoldsCodeOutside(
                steps_,
                {STEP_END, STEP_LINE_E7, STEP_PAD_CALL, STEP_LINE_N8, STEP_PAD_RECALL, STEP_PAD_CLEAR},
                false))
            replaceBy(kPadErrorList);
    } else {
        // Other connections get an empty list, so the next step is STEP_END, and RunSteps ends the
        // exchange through Abort while result_ is nonzero.
        replaceBy({});
    }
}

// True when any step after the current one is something other than a hang-up, reset or line step,
// i.e. real work would still follow.
bool CCommsDlg::WorkAhead() const {
    static constexpr std::int32_t kHangUpCodes[] = {STEP_ESCAPE,      STEP_HANG_UP,   STEP_ANSWER_OFF,
                                                    STEP_MODEM_RESET, STEP_LINE_E7,   STEP_LINE_N8,
                                                    STEP_PAD_RECALL,  STEP_PAD_CLEAR, STEP_END};
    for (int i = std::max(stepIndex_ + 1, 0); i < kStepListSize; ++i) {
        const std::int32_t code = steps_[static_cast<std::size_t>(i)];
        if (std::find(std::begin(kHangUpCodes), std::end(kHangUpCodes), code) == std::end(kHangUpCodes))
            return true;
    }
    return false;
}

int CCommsDlg::RunSteps() {
    // After Abort only the hang-up of the line may follow.
    if (abortAsked_ && result_ == 0 && WorkAhead()) result_ = LINK_CANCELLED;
    if (result_ != 0) RewriteForError();
    while (true) {
        ++stepIndex_;
        if (stepIndex_ >= kStepListSize) break;
        // The index is checked again after IssueStep before its code is read.
        const int issued = IssueStep();
        if (stepIndex_ >= kStepListSize) break;
        const std::int32_t code = CurrentCode();
        if (code == STEP_END) {
            // An exchange in which no request of the session itself succeeded did nothing.
            if (result_ == 0 && !sessionWorkDone_) return Abort();
            return result_ != 0 ? Abort() : OnFinish();
        }
        // Line-setting steps answer true and need no reply, so the loop goes straight on; a step
        // that IssueStep answered with -1 is passed the same way.
        if (RunGenericStep(code) || issued == -1) continue;
        // A number that the link refused to send ends the exchange as a call that failed.
        if (std::exchange(refusedNow_, false)) {
            RewriteForError();
            continue;
        }
        // A step that started nothing must not leave the exchange waiting for a link that
        // will never report.
        if (!link_->IsBusy()) continue;
        // The link is busy: the walk pauses and resumes from OnLinkDone; RunSteps answers 0 while
        // it waits.
        break;
    }
    return 0;
}

int CCommsDlg::OnLinkDone() {
    const int linkResult = link_->GetResult();
    // A request that the user aborted ends as cancelled, whatever else ended it (one that
    // refused the cancel may have waited out its time-out).
    if (result_ == 0) result_ = abortAsked_ && linkResult != 0 ? LINK_CANCELLED : linkResult;
    // Only a successful step at or above STEP_SESSION_FIRST counts as session work; the modem and
    // line steps never do.
    if (linkResult == 0 && result_ == 0 && CurrentCode() >= STEP_SESSION_FIRST) sessionWorkDone_ = true;
    OnReply();
    return RunSteps();
}

// Stops the animation and closes the port before any message. A refused number gets its own
// message; otherwise the link error is shown only when ReportError answers 0. Answers the message
// box's answer, or -1 when none is shown.
int CCommsDlg::Abort() {
    if (windows_ && view_) windows_->PlayAnimation(*view_, false);
    ClosePort();
    int answer = -1;
    if (refusedNumber_) {
        // The word is a format of its own: checked against the one text it is given.
        const std::string text = vt::CheckedFormat(WordText(kWordInvalidNumber), {*refusedNumber_});
        ShowErrorBox(view_ ? view_->Owner() : nullptr, "%s", text.c_str());
    } else if (ReportError() == 0) {
        answer = ShowLinkResultError(view_ ? view_->Owner() : nullptr, result_,
                                     IsModemConnection(connectionType_));
    }
    EndDialog(kIdCancel);
    return answer;
}

void CCommsDlg::ClosePort() {
    if (!link_) return;
    // On modem connections the modem reset is written before the port closes.
    if (IsModemConnection(connectionType_)) link_->WriteModemReset();
    link_->ClosePort();
}

void CCommsDlg::OnTimeRemaining(int seconds) {
    if (!view_ || endedWith_) return;
    // Shown only when the estimate drops, or rises by more than 2 seconds. With 30 shown, 31 and
    // 32 are skipped, while 33 or 29 are shown.
    if (seconds < lastTimeShown_ || seconds > lastTimeShown_ + 2) {
        lastTimeShown_ = seconds;
        SetTimeRemainingText(seconds);
    }
}

void CCommsDlg::OnBaudRateChanged(std::int32_t baud) {
    if (view_ && !endedWith_) UpdateCaption(baud);
}

int CCommsDlg::OnSessionDone() {
    // A request that ends after the dialog has ended reports to nobody.
    if (!view_ || endedWith_) return 1;
    // The next request's estimate starts afresh, even one close to the last shown.
    SetTimeRemainingText(0);
    // Resetting to 0 lets the next estimate show even when it is only 1 or 2 seconds above 0.
    lastTimeShown_ = 0;
    return OnLinkDone();
}

// For port index 0 at 9600 baud the line reads "Comm 1 - 9600 (name)"; snprintf cuts longer text
// at 159 characters.
void CCommsDlg::UpdateCaption(std::int32_t baud) {
    if (!view_) return;
    const std::string name = WordText(FindLoggerTypeRow(loggerType_).nameWord);
    char text[160];
    std::snprintf(text, sizeof text, "Comm %d - %ld (%s)", portIndex_ + 1, static_cast<long>(baud),
                  name.c_str());
    view_->SetText(kPortLine, text);
}

// With no pager commands built from pager_, no STEP_SEND_PAGE is queued and the page opening runs
// straight into kAfterPage.
int CCommsDlg::AddPagerSteps(int index) {
    pagerCommands_ = BuildPagerCommandList(pager_, nullptr);
    if (pagerCommands_.empty()) return index;
    return PutStep(index, STEP_SEND_PAGE);
}

void CCommsDlg::SetStatusText(const std::string& text) {
    if (view_) view_->SetText(kStatus, text);
}

void CCommsDlg::SetStatusWord(int word, const std::string& text) {
    SetStatusText(WordText(word) + " : " + text);
}

void CCommsDlg::SetTimeRemainingText(int seconds) {
    if (!view_) return;
    char text[200];
    const std::string minutes = WordText(kWordMinutes);
    const std::string secs = WordText(kWordSeconds);
    // Above 900 seconds only minutes show, e.g. 1000 gives 16 minutes. From 61 to 900 both show,
    // e.g. 125 gives 2 minutes 5 seconds. From 1 to 60 only seconds show, and 0 or less clears the
    // text.
    if (seconds > 900)
        std::snprintf(text, sizeof text, "%d %s", seconds / 60, minutes.c_str());
    else if (seconds > 60)
        std::snprintf(text, sizeof text, "%d %s %d %s", seconds / 60, minutes.c_str(), seconds % 60,
                      secs.c_str());
    else if (seconds > 0)
        std::snprintf(text, sizeof text, "%d %s", seconds, secs.c_str());
    else
        text[0] = '\0';
    view_->SetText(kTimeRemaining, text);
}

// Whatever time past carrierSeconds has elapsed is taken off twice. For example, wait 60, carrier
// 30 and 40 seconds since dialling give 60 - 40 - 10 = 10, i.e. 10000 ms. The result can be
// negative and is clamped to ±1,000,000 seconds before it becomes milliseconds.
std::int32_t CCommsDlg::WaitMillis(std::int32_t waitSeconds, std::int32_t carrierSeconds) const {
    // Seconds since the last dial, on the monotonic clock.
    const std::int64_t e = (vt::Clock().MonotonicMillis() - dialMonotonicMs_) / 1000;
    std::int64_t w = waitSeconds - e;
    if (e > carrierSeconds) w -= e - carrierSeconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, -1'000'000, 1'000'000) * 1000);
}

void CCommsDlg::RefuseNumber(const std::string& number) {
    // The call is not made: the exchange ends as after a call that failed, with the message
    // that the number is not valid.
    refusedNumber_ = number;
    // RunSteps reads and clears refusedNow_ once; refusedNumber_ stays set for Abort's message and
    // for RewriteForError. An earlier error is not overwritten.
    refusedNow_ = true;
    if (result_ == 0) result_ = LINK_NO_CARRIER;
}

// Reads the configuration afresh on each call. Answers true only for the two line-setting steps;
// every other step answers false, including codes it does not handle.
bool CCommsDlg::RunGenericStep(std::int32_t code) {
    IExchangeLink& link = *link_;
    const std::string prefix = ConfigText(SuiteConfigRecord::dialingPrefix);
    const bool noEscapeGaps = ModemFlag(portIndex_, ModemDefinition::noEscapeGaps);
    const bool addLinePrefix = ModemFlag(portIndex_, ModemDefinition::addLinePrefix);
    const std::int32_t carrierWait = ConfigI32(SuiteConfigRecord::carrierWaitSeconds);
    const bool kind17 = LinkKindOfConnection(connectionType_) == kLinkKindType5;
    const std::int32_t dialCarrierWait =
        kind17 ? ConfigI32(SuiteConfigRecord::carrierWaitSecondsKind17) : carrierWait;
    // The dial time is recorded before dialling for WaitMillis; a negative answer from DialNumber
    // marks the number as refused.
    const auto dial = [&](const std::string& number, std::int32_t waitSeconds, bool settle) {
        dialMonotonicMs_ = vt::Clock().MonotonicMillis();
        if (link.DialNumber(number.c_str(), prefix.c_str(), pulseDial_ != 0, addLinePrefix,
                            NowOnConfigClock(), waitSeconds, settle) < 0)
            RefuseNumber(number);
    };
    switch (code) {
        case STEP_WAIT_AFTER_PAGE:
            SetStatusText(WordText(kWordWaitAfterPage));
            // Returns the line to the logger's baud rate and N8 after the pager call, pulsing DTR
            // only for logger type 55. The wait then runs on the pager wait and pager carrier
            // wait.
            link.SetCommParams(baudRate_, crMode_ != 0, kLineN8, loggerType_ == kDtrPulseType);
            UpdateCaption(baudRate_);
            link.StartWait(WaitMillis(ConfigI32(SuiteConfigRecord::pagerWaitSeconds),
                                      ConfigI32(SuiteConfigRecord::pagerCarrierWaitSeconds)));
            return false;
        case STEP_PAGER_MODEM_INIT:
            SetStatusText(WordText(kWordModemSetup));
            link.SendAtCommand(pagerInit_.c_str());
            return false;
        case STEP_DIAL_PAGER_SERVICE: {
            const std::string number = ConfigText(SuiteConfigRecord::pagerNumber);
            SetStatusWord(kWordDialPager, number);
            // The pager service is dialled at the pager baud rate and character format, with no
            // settle time.
            link.SetCommParams(pagerBaud_, false, pagerCharFormat_, false);
            UpdateCaption(pagerBaud_);
            dial(number, ConfigI32(SuiteConfigRecord::pagerCarrierWaitSeconds), false);
            return false;
        }
        case STEP_WAIT_AFTER_WAKE_CALL:
            SetStatusText(WordText(kWordWaitAfterWake));
            link.StartWait(WaitMillis(ConfigI32(SuiteConfigRecord::waitStepSeconds), carrierWait));
            return false;
        case STEP_MODEM_SETUP_STD:
            SetStatusText(WordText(kWordModemSetup));
            link.SetModemCarrierWait(carrierWait);
            return false;
        // The wake-up call dials the number held in pager_ with the general carrier wait.
        case STEP_DIAL_WAKE_NUMBER:
            SetStatusWord(kWordDialWake, pager_);
            dial(pager_, carrierWait, false);
            return false;
        case STEP_HANG_UP: link.SendHangUp(); return false;
        case STEP_ESCAPE: link.SendEscapeSequence(noEscapeGaps); return false;
        case STEP_MODEM_INIT:
            SetStatusText(WordText(kWordModemSetup));
            link.SendAtCommand(modemInitText_.c_str());
            return false;
        case STEP_MODEM_SETUP:
            SetStatusText(WordText(kWordModemSetup));
            link.SetModemCarrierWait(dialCarrierWait);
            return false;
        case STEP_ANSWER_OFF: link.SetModemAnswerMode(false); return false;
        case STEP_MODEM_RESET:
            SetStatusText(WordText(kWordModemReset));
            link.SendModemReset();
            return false;
        case STEP_DIAL: {
            // Time to settle is asked for on wake-call and page dial modes, and for every logger
            // type listed in kSettleTypes.
            const bool settle = dialMode_ == kDialWakeCall || dialMode_ == kDialPage ||
                                std::find(std::begin(kSettleTypes), std::end(kSettleTypes), loggerType_) !=
                                    std::end(kSettleTypes);
            SetStatusWord(kWordDial, telephone_);
            dial(telephone_, dialCarrierWait, settle);
            return false;
        }
        case STEP_LINE_E7:
            link.SetCommParams(baudRate_, true, kLineE7, false);
            UpdateCaption(baudRate_);
            return true;
        case STEP_PAD_CALL:
            SetStatusWord(kWordDial, telephone_);
            // A pad call that the link refuses ends the exchange like a failed call, with the
            // invalid-number message.
            if (link.SendPadCall(telephone_.c_str(), ConfigI32(SuiteConfigRecord::padCallSeconds)) < 0)
                RefuseNumber(telephone_);
            return false;
        case STEP_LINE_N8:
            link.SetCommParams(baudRate_, true, kLineN8, false);
            UpdateCaption(baudRate_);
            return true;
        case STEP_PAD_RECALL: link.SendPadEscape(); return false;
        case STEP_PAD_CLEAR: link.SendPadClear(); return false;
        case STEP_SEND_PAGE:
            SetStatusText(WordText(kWordSendPage));
            link.RunCommandList(pagerCommands_);
            return false;
        default: return false;
    }
}
