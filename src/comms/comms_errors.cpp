/*
 * Turns the link's numeric outcomes into translated messages. Tables map port-open codes and link
 * results to word numbers; WordText gives each word's text, and CheckedFormat fills it as a
 * format. When the port reported why an open failed, PortOpenMessage picks a cause-specific word
 * instead of the table's. ShowLinkResultError appends a retry hint for some modem results.
 * ApplyInterfaceDeviceRule rewrites a session record whose port label holds a fixed word.
 * FormatRangeErrorMessage assembles a heading, a value line chosen by step, and the limits.
 */
#include "comms/comms_errors.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "link/link_request.h"
#include "logger/session_records.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

struct CodeWord {
    int code;
    int word;
};

// PortOpenErrorWord searches this table linearly. Any unlisted code, including -1, 0 and positive
// values, falls to kPortOpenOtherWord.
constexpr CodeWord kPortOpenWords[] = {
    {-2, 560}, {-3, 561}, {-4, 562},  {-5, 552},  {-6, 553},  {-7, 554},
    {-8, 555}, {-9, 556}, {-10, 557}, {-11, 558}, {-12, 559},
};
constexpr int kPortOpenOtherWord = 563;
// The name is cut to this length; "COM" plus the number only exceeds it from port number 10000 on.
constexpr std::size_t kPortNameMax = 7;

// The program's own messages for a refused open whose cause the port told.
constexpr int kNoPermissionWord = 2601;         // join the device's group
constexpr int kGroupPendingLogonWord = 2602;    // the account has the group, this logon not yet
constexpr int kOwnerOnlyWord = 2603;            // the group does not open the device either
constexpr int kInUseByWord = 2604;              // another program, named
constexpr int kInUseWord = 2605;                // another program, not named
constexpr int kLinkedDeviceMissingWord = 2606;  // the port's link leads to no device
constexpr int kDeviceMissingWord = 2607;        // the port's fixed device is not there

// Indexed by the link result 0..18; result 0 has no message.
constexpr int kLinkResultWords[] = {0,   564, 565, 566, 567, 568, 569, 570, 571, 761,
                                    572, 573, 574, 575, 577, 576, 760, 767, 768};
// This fallback is the same word as entry 14 of the table above.
constexpr int kLinkOtherWord = 577;
// The modem's answers that a new call may get past: the line was busy or did not answer, a call
// came in, or the modem heard no command (still in a call, say).
constexpr int kRetryMayHelpResults[] = {LINK_NO_CARRIER, LINK_RING, LINK_NO_MODEM_RESPONSE};
constexpr int kRetryMayHelpWord = 2140;

constexpr std::string_view kInterfaceDeviceWord = "kevtar";
constexpr std::uint8_t kInterfaceDeviceLoggerType = 14;
constexpr int kInterfaceDeviceBaudCode = 8;

// Range message words.
constexpr int kRangeHeadingWord = 1035;
constexpr int kRangeLevelWord = 1033;
constexpr int kRangeProfileWord = 1032;
constexpr int kRangeLimitsWord = 1036;
constexpr int kStepLevels = 39;
// Inclusive bounds, checked after the level step and the profile-frame range.
constexpr int kFirstQuarterHourStep = 45, kLastQuarterHourStep = 114;
constexpr int kFirstProfileFrameStep = 159, kLastProfileFrameStep = 190;

}  // namespace

int PortOpenErrorWord(int code) {
    const auto* it = std::find_if(std::begin(kPortOpenWords), std::end(kPortOpenWords),
                                  [code](const CodeWord& c) { return c.code == code; });
    return it != std::end(kPortOpenWords) ? it->word : kPortOpenOtherWord;
}

int LinkResultWord(int result) {
    // The unsigned cast turns negatives into huge values, so one bound check rejects them. For
    // example, -1 and 0 both give kLinkOtherWord.
    const auto r = static_cast<unsigned>(result);
    return r >= 1 && r < std::size(kLinkResultWords) ? kLinkResultWords[r] : kLinkOtherWord;
}

std::string PortOpenMessage(int code, int portIndex, const vt::PortOpenFailure& f) {
    // "COM" and the number, at most 7 characters.
    const std::string port =
        ("COM" + std::to_string(static_cast<long long>(portIndex) + 1)).substr(0, kPortNameMax);
    using vt::PortOpenCause;
    switch (f.cause) {
        case PortOpenCause::NoPermission:
            // Without a group name the message falls through to the table word for `code`.
            if (f.group.empty()) break;
            // The pending-logon case wins over groupMayUse. Each word takes its arguments in its
            // own order.
            if (f.groupPendingLogon)
                return vt::CheckedFormat(WordText(kGroupPendingLogonWord), {port, f.user, f.group, f.device});
            if (f.groupMayUse)
                return vt::CheckedFormat(WordText(kNoPermissionWord),
                                         {port, f.device, f.group, f.user, f.group});
            return vt::CheckedFormat(WordText(kOwnerOnlyWord), {port, f.device, f.owner, f.group, f.user});
        case PortOpenCause::InUse:
            // A named holder adds its name and process id to the message; otherwise only the port
            // and device appear.
            if (!f.holder.empty())
                return vt::CheckedFormat(WordText(kInUseByWord), {port, f.holder, f.holderPid, f.device});
            return vt::CheckedFormat(WordText(kInUseWord), {port, f.device});
        case PortOpenCause::NotThere:
            return vt::CheckedFormat(WordText(f.linked ? kLinkedDeviceMissingWord : kDeviceMissingWord),
                                     {port, f.device});
        case PortOpenCause::Unknown: break;
    }
    // Reached for Unknown and for NoPermission without a group.
    return vt::CheckedFormat(WordText(PortOpenErrorWord(code)), {port});
}

void ShowPortOpenError(void* parent, int code, int portIndex, const vt::PortOpenFailure& failure) {
    const std::string text = PortOpenMessage(code, portIndex, failure);
    ShowErrorBox(parent, "%s", text.c_str());
}

int ShowLinkResultError(void* parent, int result, bool throughModem) {
    // Success shows nothing and answers 0.
    if (result == 0) return 0;
    std::string text = vt::CheckedFormat(WordText(LinkResultWord(result)), {});
    // The hint is added only when the exchange runs through a modem and the result is one of
    // kRetryMayHelpResults.
    if (throughModem && std::find(std::begin(kRetryMayHelpResults), std::end(kRetryMayHelpResults), result) !=
                            std::end(kRetryMayHelpResults))
        text += "\n\n" + WordText(kRetryMayHelpWord);
    ShowErrorBox(parent, "%s", text.c_str());
    return -1;
}

void ApplyInterfaceDeviceRule(SessionRecord* session, const CSuiteConfig* config) {
    if (!session || !config) return;
    std::string label = config->GetPortLabel(session->portIndex);
    // Lower-casing makes the search below case-insensitive as long as the word is lower case.
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // The word may appear anywhere in the label.
    if (label.find(kInterfaceDeviceWord) == std::string::npos) return;
    session->loggerType = kInterfaceDeviceLoggerType;
    session->baudCode = kInterfaceDeviceBaudCode;
    session->baudRate = static_cast<std::uint32_t>(BaudCodeToRate(kInterfaceDeviceBaudCode));
}

std::string FormatRangeErrorMessage(const RangeFailure& f) {
    std::string text = WordText(kRangeHeadingWord) + "\n\n";
    // Channels are shown from 1, so channel 0 reads as 1.
    const int channel = f.channel + 1;
    // Steps outside the three cases get no value line, only the heading and the limits. The
    // quarter-hour range reuses the profile word with the day type added.
    if (f.step == kStepLevels)
        text += vt::CheckedFormat(WordText(kRangeLevelWord), {channel, f.value});
    else if (f.step >= kFirstProfileFrameStep && f.step <= kLastProfileFrameStep)
        text += vt::CheckedFormat(WordText(kRangeProfileWord), {channel, f.value});
    else if (f.step >= kFirstQuarterHourStep && f.step <= kLastQuarterHourStep)
        text += vt::CheckedFormat(WordText(kRangeProfileWord), {channel, f.dayType, f.value});
    text += "\n\n";
    text += vt::CheckedFormat(WordText(kRangeLimitsWord), {f.lowest, f.highest});
    return text;
}
