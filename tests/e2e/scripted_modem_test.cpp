// A dial against a modem played from a script on the other end of a pseudo-terminal (not the
// simulated logger's modem): what a modem may put on the line while a call is being set up.
// The scripted modem drops the call, as a real one does, when any character reaches it before
// the call is up; so a dial sent twice ends with NO CARRIER. Each case runs several rounds on
// one port (VT_SCRIPTED_MODEM_ROUNDS, else 5): the link must end every one of them right.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/link_host.h"
#include "support/pty_com1.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kNumber = "0123456";
constexpr int kCarrierWaitSeconds = 5;

// One line the modem sends once the dial has reached it, `afterMs` after the line before.
struct ScriptLine {
    int afterMs;
    std::string text;
};

// The modem: takes command lines (echoing them when `echo`), and answers a dial with its
// script. A character that reaches it between the dial's CR and the script's last line drops
// the call: the rest of the script gives way to NO CARRIER.
class ScriptedModem {
public:
    ScriptedModem(int fd, bool echo, std::vector<ScriptLine> script)
        : fd_(fd), echo_(echo), script_(std::move(script)), thread_([this] { Run(); }) {}
    ~ScriptedModem() {
        stop_ = true;
        thread_.join();
    }
    ScriptedModem(const ScriptedModem&) = delete;
    ScriptedModem& operator=(const ScriptedModem&) = delete;

    int Dials() const { return dials_; }
    bool Dropped() const { return dropped_; }
    // The script's last line has gone out whole.
    bool LastLineSent() const { return lastSent_; }

private:
    // Waits up to `ms` for a byte; true when one came.
    bool ReadByte(std::uint8_t& b, int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) return false;
        return read(fd_, &b, 1) == 1;
    }
    void Send(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(fd_, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(1ms);
        }
    }
    void Run() {
        std::string line;
        while (!stop_) {
            std::uint8_t b = 0;
            if (!ReadByte(b, 20)) continue;
            if (echo_) Send(std::string(1, static_cast<char>(b)));
            if (b != '\r') {
                line += static_cast<char>(b);
                continue;
            }
            if (line.find("ATD") != std::string::npos) {
                ++dials_;
                PlayScript();
            }
            line.clear();
        }
    }
    // The call being set up: each line after its time, unless a character comes first.
    void PlayScript() {
        for (std::size_t i = 0; i < script_.size(); ++i) {
            std::uint8_t b = 0;
            if (ReadByte(b, script_[i].afterMs)) {
                dropped_ = true;
                Send(echo_ ? "\r\nNO CARRIER\r\n" : "3\r");
                return;
            }
            if (i + 1 == script_.size()) lastSent_ = true;
            Send(script_[i].text);
        }
    }

    int fd_;
    bool echo_;
    std::vector<ScriptLine> script_;
    std::atomic<bool> stop_{false};
    std::atomic<int> dials_{0};
    std::atomic<bool> dropped_{false};
    std::atomic<bool> lastSent_{false};
    std::thread thread_;
};

int Rounds() {
    const char* text = std::getenv("VT_SCRIPTED_MODEM_ROUNDS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 5;
}

struct DialCase {
    const char* legend;
    bool echo;  // echo and result words, as after a reset; else digits without echo
    std::vector<ScriptLine> script;
};

// A RING is not the answer to a dial: the dial waits on for the CONNECT and goes out once.
// A carrier report (150 to 162, a two-digit line from 40 up, or words) comes before its
// CONNECT: the dial ends on the CONNECT, so nothing of the modem's is left on the line for what
// follows the dial.
TEST(ScriptedModem, DialEndsOnTheConnectThatFollowsARingOrACarrierReport) {
    const std::vector<DialCase> cases = {
        {"RING after the echo, then CONNECT", true, {{0, "\r\nRING\r\n"}, {300, "\r\nCONNECT 9600\r\n"}}},
        {"RING, then CONNECT, by digits", false, {{50, "2\r"}, {300, "1\r"}}},
        {"carrier 150, then CONNECT 165", false, {{50, "150\r"}, {200, "165\r"}}},
        {"carrier 162, then CONNECT 177", false, {{50, "162\r"}, {200, "177\r"}}},
        {"CARRIER in words, then CONNECT",
         true,
         {{50, "\r\nCARRIER 28800\r\n"}, {200, "\r\nCONNECT 28800\r\n"}}},
        // Two-digit reports from 40 up (carrier, compression, protocol) are no answer either.
        {"report 40, then CONNECT", false, {{50, "40\r"}, {200, "1\r"}}},
        {"report 45, then CONNECT 9600", false, {{50, "45\r"}, {200, "12\r"}}},
        {"report 55, then CONNECT", false, {{50, "55\r"}, {200, "1\r"}}},
        {"report 65, then CONNECT", false, {{50, "65\r"}, {200, "1\r"}}},
        {"report 80, then CONNECT", false, {{50, "80\r"}, {200, "1\r"}}},
        {"report 99, then CONNECT", false, {{50, "99\r"}, {200, "1\r"}}},
        {"reports 48, 66 and 77, then CONNECT",
         false,
         {{50, "48\r"}, {20, "66\r"}, {20, "77\r"}, {200, "1\r"}}},
        {"report 45 in words, then CONNECT", true, {{50, "\r\n45\r\n"}, {200, "\r\nCONNECT 9600\r\n"}}},
        {"PROTOCOL and COMPRESSION, then CONNECT",
         true,
         {{50, "\r\nPROTOCOL: LAPM\r\n"},
          {20, "\r\nCOMPRESSION: V.42BIS\r\n"},
          {200, "\r\nCONNECT 9600\r\n"}}},
    };
    const int rounds = Rounds();
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.legend);
        vt_test::PtyAsCom1 pty;
        LinkHost link(0, 2);
        ASSERT_EQ(link.OpenPort(0, 9600, true), 0);
        int right = 0;
        std::vector<std::string> wrong;
        for (int round = 0; round < rounds; ++round) {
            ScriptedModem modem(pty.master, c.echo, c.script);
            link.Arm();
            link.DialNumber(kNumber, "", false, false, 0, kCarrierWaitSeconds, false);
            const bool ended = link.RunUntilDone(3 * (kCarrierWaitSeconds + 10) * 1000);
            const int dialResult = link.Result();
            const bool connectSent = modem.LastLineSent();
            // What reaches the link after the dial: it listens for a second.
            LinkReplySpec listen;
            listen.kind = REPLY_LINE_CAPTURE_ONLY;
            LinkRequest after;
            after.reply = &listen;
            after.timeoutSeconds = 1;
            link.Arm();
            link.StartRequest(after);
            link.RunUntilDone(5000);
            std::ifstream capture(link.DecodedFileName(), std::ios::binary);
            const std::string leftOver{std::istreambuf_iterator<char>(capture), {}};

            std::vector<std::string> faults;
            if (!ended)
                faults.push_back("the dial did not end");
            else if (dialResult != LINK_OK)
                faults.push_back("it ended " + std::to_string(dialResult));
            if (modem.Dials() != 1) faults.push_back("dialled " + std::to_string(modem.Dials()) + " times");
            if (modem.Dropped()) faults.push_back("a character reached the modem during the call's set-up");
            if (!connectSent) faults.push_back("the dial ended before the CONNECT came");
            if (!leftOver.empty()) faults.push_back("left on the line: \"" + leftOver + "\"");
            if (faults.empty()) ++right;
            std::string said = "round " + std::to_string(round + 1);
            for (const std::string& f : faults) said += "; " + f;
            if (!faults.empty()) wrong.push_back(said);
            // The call is over before the next round.
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(right, rounds) << wrong.size() << " rounds ended wrong, the first: " << wrong.front();
        link.ClosePort();
    }
}

}  // namespace
}  // namespace e2e
