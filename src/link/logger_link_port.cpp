// The port operations of the link: opening and setting the line, byte writes and reads, the
// paced sending of a command, and the modem dialogue.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/logger_link.h"

using namespace link_bytes;

namespace {

struct LineCode {
    vt::Parity parity;
    int dataBits;
};

// Line codes 1 to 5; any other code is no parity with 8 data bits.
constexpr std::array<LineCode, 6> kLineCodes = {{{vt::Parity::None, 8},
                                                 {vt::Parity::Even, 7},
                                                 {vt::Parity::Even, 8},
                                                 {vt::Parity::Odd, 8},
                                                 {vt::Parity::None, 7},
                                                 {vt::Parity::Odd, 7}}};

enum class ModemAction : std::uint8_t { Next, End, Ignore };

struct ModemResult {
    const char* word;  // null: numeric code only
    std::int16_t result;
    ModemAction action;
};

// Result codes by index (the numeric code is the index).
constexpr std::array<ModemResult, 9> kModemResults = {{
    {"OK", LINK_OK, ModemAction::Next},
    {"CONNECT", LINK_OK, ModemAction::Next},
    {"RING", LINK_RING, ModemAction::End},
    {"NO CARRIER", LINK_NO_CARRIER, ModemAction::End},
    {"ERROR", LINK_MODEM_ERROR, ModemAction::End},
    {nullptr, LINK_OK, ModemAction::Ignore},
    {nullptr, LINK_NO_CARRIER, ModemAction::End},
    {nullptr, LINK_NO_CARRIER, ModemAction::End},
    {nullptr, LINK_NO_CARRIER, ModemAction::End},
}};

constexpr int kOpenSettleMs = 200;
constexpr int kDtrPulseMs = 250;
constexpr int kSendWindowSeconds = 10;
constexpr int kModemByteDelayMs = 10;
constexpr int kNoDelaySwitch = 1000;            // a switch count no command reaches
constexpr int kLaterByteDelayMs = 1500;         // the later delay (never reached, see above)
constexpr std::uint32_t kEscapeGuardMs = 1500;  // silence before and after "+++"
constexpr int kEscapeByteDelayMs = 400;         // between the characters of "+++"
constexpr int kModemResetSettleMs = 1000;       // after "ATZ" before the input is drained

// The indexes of CONNECT and RING in the table above.
constexpr int kConnectIndex = 1;
constexpr int kRingIndex = 2;

// Numeric result codes have one digit, or two or three with the extended codes that an
// initialisation string can turn on.
constexpr std::size_t kModemCodeDigitsMax = 3;
constexpr std::size_t kShortCodeDigitsMax = 2;

// The extended codes that report the carrier of a call still being set up (150 to 162, the
// carrier of a 56k call from 32000 to 56000). The modem sends its CONNECT after such a report,
// so a report is no result: the dial waits on for the CONNECT, which would otherwise stay on
// the line and meet the first request to the logger.
constexpr int kCarrierReportFirst = 150;
constexpr int kCarrierReportLast = 162;

// While a dial waits for its answer, a modem whose carrier, compression or protocol reports are
// on (its stored profile, or a site's initialisation string) sends them as two-digit codes from
// 40 up before its CONNECT. No modem's own results (OK, CONNECT, RING, NO CARRIER, ERROR,
// NO DIALTONE, BUSY, NO ANSWER) have two digits from 40 up, so such a line is no answer: the
// dial waits on for the CONNECT, or its own time-out. To other commands the table stands.
constexpr int kDialReportFirst = 40;

bool IsDial(std::string_view command) {
    return command.starts_with("ATD");
}

// The index of the result a line of digits stands for, or -1. One or two digits are a result
// read from the first digit ("12", CONNECT 9600 of the extended codes, is a CONNECT), except
// the reports of a dial (above). Three digits are read by the first digit as well, which gives
// the CONNECT codes of the extended sets (100 to 121, 165 to 177) their meaning; 102, which one
// family gives for a number that cannot be reached, reads as CONNECT too. Two kinds of three
// digits are no result: a carrier report (above), and a run of the command's own digits, which
// is the late echo of a dialled number's tail. A longer line of digits never is a result.
int NumericLineResult(std::string_view digits, std::string_view command) {
    if (digits.size() > kModemCodeDigitsMax) return -1;
    if (digits.size() == kShortCodeDigitsMax && IsDial(command) &&
        (digits[0] - '0') * 10 + (digits[1] - '0') >= kDialReportFirst)
        return -1;
    if (digits.size() > kShortCodeDigitsMax) {
        if (command.find(digits) != std::string_view::npos) return -1;
        int code = 0;
        for (char c : digits) code = code * 10 + (c - '0');
        if (code >= kCarrierReportFirst && code <= kCarrierReportLast) return -1;
    }
    const int first = digits[0] - '0';
    return first < static_cast<int>(kModemResults.size()) ? first : -1;
}

// The index of the modem result that a whole line stands for, or -1: a line of digits (above),
// or a result word alone or followed by a blank ("CONNECT 9600"). Echoed command text never is
// one.
int ModemLineResult(std::string_view line, std::string_view command) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!line.empty() && std::all_of(line.begin(), line.end(), digit))
        return NumericLineResult(line, command);
    for (std::size_t i = 0; i < kModemResults.size(); ++i) {
        const char* w = kModemResults[i].word;
        if (!w) continue;
        std::string_view word(w);
        if (line == word) return static_cast<int>(i);
        if (line.size() > word.size() && line.substr(0, word.size()) == word && line[word.size()] == ' ') {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The lines among bytes read from a modem, NUL bytes left out: each run of bytes between line
// ends (CR or LF), empty runs skipped, the last one even without its line end.
std::vector<std::string> ModemLines(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines(1);
    for (std::uint8_t b : bytes) {
        if (b == 0) continue;
        if (b != kCr && b != kLf)
            lines.back().push_back(static_cast<char>(b));
        else if (!lines.back().empty())
            lines.emplace_back();
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

// How many of the command's first bytes the modem has echoed among the bytes drained while the
// command went out (`command` holds the bytes sent so far). A modem puts other things between:
// NUL bytes, line ends, whole lines such as an unsolicited RING, a numeric result right after
// the echo on its line ("2" CR), and what was waiting before the command (a late answer). The
// command holds no line end, so the drained bytes are taken line by line, NUL bytes left out.
// Every way of reading the lines is followed at once: a line is not echo, or its first bytes go
// on with the command from where the echo may stand (the rest of the line not echo); a line
// that starts as the command does ("AT") begins the echo anew, since no answer of a modem
// starts so. The furthest place any reading reaches is where the echo stands: a later line of
// echo tells which reading of an earlier line was right.
std::int32_t EchoSeenUpTo(std::span<const std::uint8_t> drained, std::span<const std::uint8_t> command) {
    constexpr std::size_t kCommandStart = 2;  // "AT"
    const auto matching = [](std::span<const std::uint8_t> line, std::span<const std::uint8_t> from) {
        std::size_t n = 0;
        while (n < line.size() && n < from.size() && line[n] == from[n]) ++n;
        return n;
    };
    std::vector<bool> reachable(command.size() + 1, false);
    reachable[0] = true;
    for (const std::string& lineText : ModemLines(drained)) {
        const std::span line(reinterpret_cast<const std::uint8_t*>(lineText.data()), lineText.size());
        const std::size_t anew = matching(line, command);
        const bool begins = anew > 0 && anew >= std::min(kCommandStart, command.size());
        std::vector<bool> next(reachable.size(), false);
        for (std::size_t k = 1; k <= anew; ++k) next[k] = true;
        for (std::size_t p = 0; p < reachable.size(); ++p) {
            if (!reachable[p]) continue;
            if (!begins) next[p] = true;
            const std::size_t on = matching(line, command.subspan(p));
            for (std::size_t k = 1; k <= on; ++k) next[p + k] = true;
        }
        reachable.swap(next);
    }
    std::size_t seen = reachable.size() - 1;
    while (seen > 0 && !reachable[seen]) --seen;
    return static_cast<std::int32_t>(seen);
}

// Whether one of the lines among `bytes` is the modem's OK, in words or as its number.
bool HasOkLine(std::span<const std::uint8_t> bytes) {
    const std::vector<std::string> lines = ModemLines(bytes);
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return ModemLineResult(line, "") == 0; });
}

}  // namespace

int CLoggerLink::OpenPort(std::uint8_t portIndex, std::int32_t baud, bool crMode) {
    portIndex_ = portIndex;
    baud_ = baud;
    crMode_ = crMode;
    char name[32];
    std::snprintf(name, sizeof name, "coma%02d%02d.tmp", portIndex, 0);
    decodedName_ = name;
    std::snprintf(name, sizeof name, "comn%02d%02d.tmp", portIndex, 0);
    rawName_ = name;
    ResetAckChars();
    modem_.online = false;
    int r = port_->Open(portIndex);
    if (r != vt::kPortOpened) return r;
    r = SetCommParams(baud, crMode, 0, false);
    if (r != 0) return r;
    port_->ClearErrors();
    SleeperRef().SleepMillis(kOpenSettleMs);
    return 0;
}

int CLoggerLink::ClosePort() {
    host_.PauseTicks();
    if (!port_->IsOpen()) return 0;
    DrainInput();
    port_->Purge();
    return port_->Close() == 0 ? 0 : -1;
}

int CLoggerLink::SetCommParams(std::int32_t baud, bool crMode, std::uint8_t lineCode, bool dtrPulse) {
    baud_ = baud;
    lineCode_ = lineCode;
    crMode_ = crMode;
    const LineCode& code = kLineCodes[lineCode < kLineCodes.size() ? lineCode : 0];
    vt::LineSettings line;
    line.baud = baud;
    line.parity = code.parity;
    line.dataBits = code.dataBits;
    bool refused = false;
    if (dtrPulse) {
        refused = port_->SetDtr(false) != 0;
        SleeperRef().SleepMillis(kDtrPulseMs);
    }
    if (port_->Configure(line) != 0) refused = true;
    if (port_->SetDtr(true) != 0) refused = true;
    if (refused) return vt::kPortRefusedSettings;
    host_.OnBaudRateChanged(baud);
    return 0;
}

int CLoggerLink::WriteBytes(const std::uint8_t* data, std::int32_t count, bool progress) {
    int n = count > 0 ? port_->Write(data, count) : 0;
    if (n >= 1) {
        zeroWrites_ = 0;
        if (progress) StepBar(LINK_COLOUR_SENT);
        return n;
    }
    port_->ClearErrors();
    if (++zeroWrites_ >= kZeroWriteLimit) {
        result_ = LINK_WRITE_STALLED;
        EndOnThisTick();
    }
    return 0;
}

int CLoggerLink::ReadBytes(std::uint8_t* buffer, std::int32_t max, bool progress, bool dropNuls) {
    int n = max > 0 ? port_->Read(buffer, max) : 0;
    if (n <= 0) return 0;
    if (dropNuls) n = static_cast<int>(std::remove(buffer, buffer + n, std::uint8_t{0}) - buffer);
    if (progress && n > 0) StepBar(LINK_COLOUR_RECEIVED);
    return n;
}

void CLoggerLink::SendCommandBytes() {
    std::int64_t deadline = NowSeconds() + kSendWindowSeconds;
    while (sendPos_ < sendLength_) {
        if (byteDelay_ > 0) {
            // The delay counts from the command's previous byte: bytes that go out one a tick
            // are then as far apart as the delay says, without the wait for the tick on top.
            std::int64_t pause = byteDelay_;
            if (sendPos_ > 0) pause -= ClockRef().MonotonicMillis() - lastByteMs_;
            if (pause > 0) SleeperRef().SleepMillis(pause);
        }
        if (sendPos_ == delaySwitchCount_) byteDelay_ = laterByteDelay_;
        const int remaining = sendLength_ - sendPos_;
        const bool crPair =
            crMode_ && send_[static_cast<std::size_t>(sendLength_ - 1)] == kCr && remaining == 2;
        if (remaining == 2) {
            // What the drain throws away while a command goes out is its echo, among whatever
            // else the modem sent. The echo of the bytes after the last one it holds is still to
            // come: the last two bytes, and any byte sent just before whose echo was still on
            // the way. Left unskipped, such a tail of a dialled number ("1", "51") would read as
            // a result code.
            std::vector<std::uint8_t> drained;
            DrainCounted(&drained);
            modem_.echoNext =
                EchoSeenUpTo(drained, std::span(send_.data(), static_cast<std::size_t>(sendPos_)));
            modem_.echoEnd = modem_.echoNext > 0 ? sendLength_ : 0;
        }
        const int written = WriteBytes(send_.data() + sendPos_, crPair ? 2 : 1, progressActive_);
        if (written >= 1) {
            ticksSinceProgress_ = 0;
            deadline = NowSeconds() + kSendWindowSeconds;
            lastByteMs_ = ClockRef().MonotonicMillis();
        }
        sendPos_ += written;
        if (zeroWrites_ >= kZeroWriteLimit) return;  // stalled: the request ends on this tick
        if (!(sendPos_ < sendLength_ && (byteDelay_ < tickMs_ || sendWhole_) && NowSeconds() < deadline))
            break;
    }
    if (sendPos_ >= sendLength_) NextState();
}

int CLoggerLink::StartModemCommand(const char* text, std::int32_t length, std::int32_t timeoutSeconds,
                                   std::int32_t postDelayMs) {
    modem_.resent = false;
    progressActive_ = length != -1;
    if (progressActive_) BeginBar(length);
    BeginOwnScript(timeoutSeconds);
    script_[0] = STATE_WAIT;
    script_[1] = STATE_SEND_COMMAND;
    script_[2] = STATE_MODEM_RESULT;
    if (postDelayMs > 0) {
        script_[3] = STATE_WAIT;
        params_[3] = static_cast<std::uint32_t>(postDelayMs);
    }
    SetCommand(reinterpret_cast<const std::uint8_t*>(text), length);
    send_[static_cast<std::size_t>(sendLength_++)] = kCr;
    modem_.Forget();
    byteDelay_ = kModemByteDelayMs;
    delaySwitchCount_ = kNoDelaySwitch;
    laterByteDelay_ = kLaterByteDelayMs;
    return RunScriptFromStart();
}

void CLoggerLink::StartEscapeSequence(bool noGaps) {
    static constexpr std::uint8_t kEscape[] = {'+', '+', '+'};
    progressActive_ = true;
    BeginBar(static_cast<int>(sizeof kEscape));
    zeroWrites_ = 0;
    ResetScript();
    script_[0] = STATE_WAIT;
    params_[0] = kEscapeGuardMs;
    script_[1] = STATE_SEND_COMMAND;
    script_[2] = STATE_WAIT;
    params_[2] = kEscapeGuardMs;
    SetCommand(kEscape, static_cast<int>(sizeof kEscape));
    // A modem set to a short guard time (the suite's own initialisation string gives half a
    // second) takes "+++" only when its characters come closer together than that: they go out
    // in one tick, paced by the sleeper, so that a tick that comes late cannot part them.
    sendWhole_ = true;
    byteDelay_ = noGaps ? 0 : kEscapeByteDelayMs;
    delaySwitchCount_ = kNoDelaySwitch;
    laterByteDelay_ = kLaterByteDelayMs;
    modem_.escapeTries = 1;
    modem_.escapeHeard = false;
    RunScriptFromStart();
}

void CLoggerLink::DrainAfterWait() {
    if (modem_.escapeTries == 0 || !modem_.online) {
        DrainInput();
        return;
    }
    // A modem takes the escape only when nothing breaks its guard times: a program held up
    // between the characters by a busy machine parts them, and the modem passes them on as
    // data and stays in its call. It tells that it took them with its OK after the last guard.
    std::vector<std::uint8_t> got;
    DrainCounted(&got);
    if (HasOkLine(got)) modem_.escapeHeard = true;
}

bool CLoggerLink::RepeatUnheardEscape() {
    if (modem_.escapeTries == 0) return false;
    if (modem_.escapeHeard) modem_.online = false;
    if (!modem_.online || cancel_ || modem_.escapeTries >= kEscapeTries) {
        modem_.escapeTries = 0;
        return false;
    }
    // The silence after the escape is the guard before the next one, which waits its own too.
    ++modem_.escapeTries;
    sendPos_ = 0;
    RunScriptFromStart();
    return true;
}

void CLoggerLink::WriteModemReset() {
    static constexpr std::uint8_t kReset[] = {'A', 'T', 'Z', kCr};
    for (std::uint8_t b : kReset) {
        WriteBytes(&b, 1, false);
        SleeperRef().SleepMillis(kModemByteDelayMs);
    }
    SleeperRef().SleepMillis(kModemResetSettleMs);
    DrainInput();
    modem_.online = false;
}

void CLoggerLink::HandleModemLine() {
    if (modem_.textIndex <= 0 || modem_.textIndex >= kTextBufferSize - 1) return;
    const std::string_view command(reinterpret_cast<const char*>(send_.data()),
                                   static_cast<std::size_t>(sendLength_));
    const int index = ModemLineResult(std::string_view(reinterpret_cast<const char*>(modem_.text.data()),
                                                       static_cast<std::size_t>(modem_.textIndex)),
                                      command);
    // A RING while a dial is being answered is a call coming in, not the dial's answer: the dial
    // waits on for its own. Sent again, the dial would reach the modem while it sets up the
    // call, which drops the call, and its CONNECT would be drained with the echo of the repeat.
    if (index == kRingIndex && IsDial(command)) return;
    if (index >= 0) modem_.resultIndex = static_cast<std::int8_t>(index);
}

void CLoggerLink::ReadModemResult() {
    port_->ClearErrors();
    std::uint8_t buf[kReadChunkMax];
    const std::int64_t since = ReadStart();
    while (modem_.resultIndex < 0 && KeepReading(since)) {
        const int n = ReadBytes(buf, kReadChunkMax, false, true);
        if (n <= 0) break;
        for (int i = 0; i < n && modem_.resultIndex < 0; ++i) {
            const std::uint8_t b = buf[i];
            // The rest of the echo comes in order; a line the modem puts before it or among
            // its bytes (an unsolicited RING) is read for itself, and ends at the latest with
            // the echoed CR.
            const bool echo =
                modem_.echoNext < modem_.echoEnd && b == send_[static_cast<std::size_t>(modem_.echoNext)];
            if (echo) ++modem_.echoNext;
            if (b == kCr || b == kLf) {
                HandleModemLine();
                modem_.textIndex = -1;
                continue;
            }
            if (echo) continue;
            if (modem_.textIndex < 0) modem_.textIndex = 0;
            // A line longer than the buffer is no result; it is kept full until its end.
            if (modem_.textIndex < kTextBufferSize - 1)
                modem_.text[static_cast<std::size_t>(modem_.textIndex++)] = b;
        }
    }
    if (modem_.resultIndex < 0) {
        if (cancel_) EndOnThisTick();
        return;
    }
    const std::string_view sent(reinterpret_cast<const char*>(send_.data()),
                                static_cast<std::size_t>(sendLength_));
    if (sent.find("H0") != std::string_view::npos && modem_.resultIndex > 0) modem_.resultIndex = 0;
    modem_.noResponse = 0;
    const ModemResult& r = kModemResults[static_cast<std::size_t>(modem_.resultIndex)];
    if (r.action != ModemAction::Ignore) modem_.online = modem_.resultIndex == kConnectIndex;
    switch (r.action) {
        case ModemAction::Next:
            result_ = r.result;
            DrainInput();
            ticksSinceProgress_ = 0;
            NextState();
            break;
        case ModemAction::End:
            result_ = r.result;
            EndOnThisTick();
            break;
        case ModemAction::Ignore: break;
    }
}
