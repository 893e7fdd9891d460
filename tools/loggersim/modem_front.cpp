#include "modem_front.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string_view>

#include "sim_clock.h"

namespace sim {
namespace {

constexpr std::array<std::string_view, 5> kWords = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR"};
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr int kEscapeLength = 3;

}  // namespace

ModemFront::ModemFront(SimLine& line, FaultPlan& faults, DialHandler dial, int dialMs)
    : line_(line), faults_(faults), dial_(std::move(dial)), dialMs_(dialMs) {
    Reset();
}

void ModemFront::Log(const std::string& what) const {
    if (faults_.verbose)
        std::fprintf(stderr, "loggersim: %.3f s modem: %s\n", static_cast<double>(NowMicros()) / 1e6,
                     what.c_str());
}

void ModemFront::Reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    dropOnDtr_ = true;
    sreg_.fill(0);
    sreg_[2] = '+';
    sreg_[3] = '\r';
    sreg_[7] = 50;
    sreg_[12] = 50;
}

bool ModemFront::WatchDtr() {
    if (!line_.DtrDropped() || !dropOnDtr_ || !connected_) return false;
    // The program is no longer there to hear a result.
    Log("DTR off: the call ends");
    connected_ = false;
    dataMode_ = false;
    pending_.clear();
    held_ = 0;
    return true;
}

void ModemFront::SendText(const std::string& text) {
    line_.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void ModemFront::SendResultLine(const std::string& text) {
    if (verbose_)
        SendText("\r\n" + text + "\r\n");
    else
        SendText(text + "\r");
}

void ModemFront::Answer(Result r) {
    if (quiet_) return;
    // Scripted NUL bytes go just before the word or digit, inside its line.
    const std::string nuls = faults_.Fire(Fault::Nul) ? std::string(4, '\0') : std::string();
    SendResultLine(nuls + (verbose_ ? std::string(kWords[r]) : std::to_string(static_cast<int>(r))));
}

void ModemFront::ServeCommandMode(int timeoutMs) {
    const std::int64_t deadline = NowMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    while (!dataMode_) {
        WatchDtr();
        const std::int64_t left = (deadline - NowMicros()) / 1000;
        std::uint8_t b = 0;
        if (!command_.empty()) {
            b = command_.front();
            command_.pop_front();
        } else if (left <= 0 || !line_.Read(b, static_cast<int>(left))) {
            return;
        }
        if (b == 0) continue;
        if (echo_) {
            line_.Write({&b, 1});
            static constexpr std::uint8_t kNul = 0;
            if (faults_.Fire(Fault::EchoNul)) line_.Write({&kNul, 1});
        }
        if (b == sreg_[3]) {
            std::string text;
            text.swap(cmd_);
            // Anything before "AT" (line noise, a stray escape) is not part of the command.
            std::string upper;
            for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::size_t at = upper.rfind("AT");
            Log("command line \"" + upper + "\"");
            if (at != std::string::npos) RunCommand(upper.substr(at + 2));
        } else if (b == '\b' || b == 0x7F) {
            if (!cmd_.empty()) cmd_.pop_back();
        } else if (b != '\n' && cmd_.size() < 256) {
            cmd_ += static_cast<char>(b);
        }
    }
}

void ModemFront::RunCommand(const std::string& line) {
    // Scripted faults take the place of the command's own answer.
    if (faults_.Fire(Fault::ModemSilence)) return;
    if (faults_.Fire(Fault::Ring)) {
        Answer(kRing);
        // A call coming in rings while a dial is being answered: the dial goes on.
        if (line.empty() || line[0] != 'D') return;
    }
    if (faults_.Fire(Fault::Error)) return Answer(kError);
    if (faults_.Fire(Fault::NoCarrier)) return Answer(kNoCarrier);

    std::size_t i = 0;
    auto number = [&](int dflt) {
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return dflt;
        int v = 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            v = v * 10 + (line[i++] - '0');
        return v;
    };
    while (i < line.size()) {
        const char c = line[i++];
        switch (c) {
            case ' ': break;
            case 'E': echo_ = number(0) != 0; break;
            case 'V': verbose_ = number(0) != 0; break;
            case 'Q': quiet_ = number(0) != 0; break;
            case 'Z':
                number(0);
                Reset();
                connected_ = false;
                pending_.clear();
                break;
            case 'H':
                number(0);
                connected_ = false;
                pending_.clear();
                break;
            case 'O':
                number(0);
                if (!connected_) return Answer(kNoCarrier);
                Answer(kConnect);
                GoOnline();
                return;
            case 'S': {
                const int reg = number(-1);
                if (reg < 0 || reg >= static_cast<int>(sreg_.size()) || i >= line.size())
                    return Answer(kError);
                if (line[i] == '?') {
                    ++i;
                    SendText("\r\n" + std::to_string(sreg_[static_cast<std::size_t>(reg)]) + "\r\n");
                } else if (line[i] == '=') {
                    ++i;
                    const int v = number(-1);
                    if (v < 0 || v > 255) return Answer(kError);
                    sreg_[static_cast<std::size_t>(reg)] = v;
                } else {
                    return Answer(kError);
                }
                break;
            }
            case 'D': {
                std::string digits;
                for (; i < line.size(); ++i)
                    if (std::isdigit(static_cast<unsigned char>(line[i]))) digits += line[i];
                // As a real modem, it gives up the call at the first character it receives
                // while dialling.
                if (std::uint8_t key = 0; line_.Read(key, dialMs_)) {
                    Log("a character while dialling: the call is dropped");
                    return Answer(kNoCarrier);
                }
                if (!dial_(digits)) return Answer(kNoCarrier);
                Log("connected to " + digits);
                if (!quiet_)
                    for (const std::string& report : reports_) SendResultLine(report);
                connected_ = true;
                pending_.clear();
                GoOnline();
                Answer(kConnect);
                return;
            }
            case 'I':
                // Identification: a line of text.
                number(0);
                SendText("\r\nSIMULATED MODEM 1\r\n");
                break;
            case '+':
                // The signal quality of a radio modem (rssi, ber).
                if (line.compare(i, 3, "CSQ") != 0) return Answer(kError);
                i += 3;
                SendText("\r\n+CSQ: 21,0\r\n");
                break;
            case '&': {
                const char sub = i < line.size() ? line[i++] : '\0';
                const int n = number(0);
                if (sub == 'F') Reset();  // factory settings: echo and result words on again
                if (sub == 'D') dropOnDtr_ = n != 0;
                break;
            }
            default:
                // Other letter commands of the set (X, M, L, I, B, W...) take a number and are
                // accepted as they stand.
                if (!std::isalpha(static_cast<unsigned char>(c))) return Answer(kError);
                number(0);
                break;
        }
    }
    Answer(kOk);
}

void ModemFront::GoOnline() {
    dataMode_ = true;
    held_ = 0;
    lastHeardUs_ = line_.LastInputMicros();
}

void ModemFront::ReleaseHeld() {
    pending_.insert(pending_.end(), static_cast<std::size_t>(held_), static_cast<std::uint8_t>(sreg_[2]));
    held_ = 0;
}

void ModemFront::Settle(std::int64_t nowUs) {
    if (held_ == 0 || nowUs - heldAtUs_ < GuardMicros()) return;
    // A lost escape stays data, as the "+++" of a modem that heard noise in its guard time.
    if (held_ == kEscapeLength && !faults_.Fire(Fault::LostEscape)) {
        held_ = 0;
        dataMode_ = false;
        Log("escape: command mode");
        Answer(kOk);
        return;
    }
    Log("escape characters taken as data: " + std::to_string(held_));
    ReleaseHeld();
}

void ModemFront::Take(std::uint8_t b, std::int64_t atUs) {
    // A port closed and opened again while the logger sent or waited: the call ended with the
    // close, and what came after it is for the modem.
    if (WatchDtr()) {
        command_.push_back(b);
        return;
    }
    Settle(atUs);
    if (!dataMode_) {
        command_.push_back(b);
        return;
    }
    const std::int64_t silence = atUs - lastHeardUs_;
    lastHeardUs_ = atUs;
    const bool plus = b == sreg_[2];
    // Each '+' of an escape comes within a guard time of the one before.
    if (plus && held_ > 0 && held_ < kEscapeLength && silence < GuardMicros()) {
        ++held_;
        heldAtUs_ = atUs;
        return;
    }
    if (held_ > 0)
        Log("escape characters taken as data: " + std::to_string(held_) + ", then a byte " +
            std::to_string(silence / 1000) + " ms after the last");
    ReleaseHeld();
    // The first '+' comes after a guard time of silence.
    if (plus && silence >= GuardMicros()) {
        held_ = 1;
        heldAtUs_ = atUs;
        return;
    }
    pending_.push_back(b);
}

void ModemFront::Listen(std::int64_t until, bool forLogger) {
    // A line that is gone (the simulator stops) brings nothing more: its reads end at once.
    while (line_.Online()) {
        WatchDtr();
        Settle(NowMicros());
        if (!dataMode_ || (forLogger && !pending_.empty())) return;
        const std::int64_t decide = held_ > 0 ? heldAtUs_ + GuardMicros() : kNever;
        const std::int64_t end = forLogger && held_ > 0 ? std::max(until, decide) : until;
        const std::int64_t wait = std::min(end, decide) - NowMicros();
        std::uint8_t b = 0;
        if (line_.Read(b, wait > 0 ? static_cast<int>((wait + 999) / 1000) : 0)) {
            Take(b, line_.LastInputMicros());
            continue;
        }
        if (NowMicros() >= end) {
            Settle(NowMicros());
            return;
        }
    }
}

bool ModemFront::Read(std::uint8_t& b, int timeoutMs) {
    Listen(NowMicros() + static_cast<std::int64_t>(timeoutMs) * 1000, true);
    if (pending_.empty()) return false;
    b = pending_.front();
    pending_.pop_front();
    return true;
}

void ModemFront::Write(std::span<const std::uint8_t> bytes) {
    // What the program sent while the logger was busy sending.
    Listen(NowMicros(), false);
    if (dataMode_) line_.Write(bytes);
}

void ModemFront::Pause(int ms) {
    Listen(NowMicros() + static_cast<std::int64_t>(ms) * 1000, false);
}

}  // namespace sim
