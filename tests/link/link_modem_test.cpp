// The port operations of the link and the modem dialogue on a fake port.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "link_harness.h"

namespace linktest {
namespace {

// Stray bytes a modem puts on the line once, during the first command: `bytes` become readable
// `fromDrainMs` after the moment the link drains its input before the command's last two bytes
// (negative: before it). The link sends a command's bytes 10 ms apart from the first one, so
// that moment is known from the first byte and the command's length.
struct StrayBytes {
    std::string bytes;
    int fromDrainMs = 0;
    int commandLength = 0;
};

// A modem as ModemAnswers below, that also puts `stray` on the line during the first command.
void NoisyModemAnswers(vt::FakeSerialPort& port, std::vector<std::string> answers, int* commands,
                       int echoLagMs, StrayBytes stray) {
    port.SetPeer([answers = std::move(answers), commands, echoLagMs, stray, started = false](
                     vt::FakeSerialPort& p, std::span<const std::uint8_t> w) mutable {
        if (!started && !stray.bytes.empty()) {
            started = true;
            const std::int64_t drainAt = p.Writes().back().atMs + 10 * (stray.commandLength - 2);
            p.DeliverAt(
                drainAt + stray.fromDrainMs,
                std::span(reinterpret_cast<const std::uint8_t*>(stray.bytes.data()), stray.bytes.size()));
        }
        if (echoLagMs > 0) p.Deliver(echoLagMs, w);
        for (std::uint8_t b : w) {
            if (b != '\r') continue;
            const int i = (*commands)++;
            if (i < static_cast<int>(answers.size()) && !answers[static_cast<std::size_t>(i)].empty()) {
                p.Deliver(200, answers[static_cast<std::size_t>(i)]);
            }
        }
    });
}

// A modem that answers each command (each CR it receives) with the next of its answers, and
// with echo on sends every byte back `echoLagMs` after it arrives (0: echo off). The link
// sends a command's bytes 10 ms apart, so a lag above that leaves the echo of the bytes just
// sent still on the way when the link drains its input before the command's last two bytes.
void ModemAnswers(vt::FakeSerialPort& port, std::vector<std::string> answers, int* commands,
                  int echoLagMs = 0) {
    NoisyModemAnswers(port, std::move(answers), commands, echoLagMs, {});
}

// A link on a fake port, opened as Rig<> opens it, for sweeps of thousands of dials: they share
// the sweep's one working folder (a modem command writes no capture file), since a folder made
// and removed for each dial costs far more than the dial.
struct DialRig {
    DialRig() {
        auto p = std::make_unique<vt::FakeSerialPort>(clock);
        port = p.get();
        link = std::make_unique<TestLink>(1, std::move(p), &clock, &sleeper);
        EXPECT_EQ(link->OpenPort(0, 9600, false), 0);
    }
    // Ticks until the request ends, or at most as long as a hung one would run in Rig<>.
    void Run() {
        for (int n = 0; link->ticking && n < kMaxTicks; ++n) {
            clock.Advance(link->interval);
            link->OnTick();
        }
    }
    static constexpr int kMaxTicks = 100000;

    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    vt::FakeSerialPort* port = nullptr;
    std::unique_ptr<TestLink> link;
};

struct ModemCase {
    const char* legend;
    std::function<void(TestLink&)> start;
    std::vector<std::string> answers;  // one per command sent ("" = silence)
    std::int16_t result;
    int commandsSent;
    int echoLagMs = 0;
};

TEST(ModemDialogue, ResultTable) {
    auto reset = [](TestLink& l) { l.SendModemReset(); };
    auto dial = [](TestLink& l) { l.DialNumber("0123", "", false, false, 0, 30, false); };
    auto hangUp = [](TestLink& l) { l.SendHangUp(); };
    auto dial51 = [](TestLink& l) { l.DialNumber("51", "", false, false, 0, 30, false); };
    auto dial7 = [](TestLink& l) { l.DialNumber("0123456", "", false, false, 0, 30, false); };
    const std::vector<ModemCase> cases = {
        {"numeric OK", reset, {"0\r"}, LINK_OK, 1},
        {"verbose OK", reset, {"\r\nOK\r\n"}, LINK_OK, 1},
        {"echo on, then OK", reset, {"ATZ\r\r\nOK\r\n"}, LINK_OK, 1},
        {"NUL bytes are dropped",
         reset,
         {std::string("\0"
                      "0\0\r",
                      4)},
         LINK_OK,
         1},
        {"a digit in the echoed number is no result",
         dial,
         {"ATDT0123\r\r\nNO CARRIER\r\n"},
         LINK_NO_CARRIER,
         1},
        {"CONNECT with its speed", dial, {"ATDT0123\r\r\nCONNECT 9600\r\n"}, LINK_OK, 1},
        {"numeric CONNECT", dial, {"1\r"}, LINK_OK, 1},
        // With the extended codes turned on, a result has two digits: its first one counts.
        {"two-digit CONNECT 9600", dial, {"12\r"}, LINK_OK, 1},
        {"echoed dial, then a two-digit CONNECT", dial, {"ATDT0123\r\r\n12\r\n"}, LINK_OK, 1},
        {"two-digit code of a NO CARRIER", dial, {"\r\n30\r\n"}, LINK_NO_CARRIER, 1},
        {"two-digit code from 5 is ignored", reset, {"57\r", "0\r"}, LINK_OK, 2},
        {"code 9 is no result", reset, {"9\r", "\r\nOK\r\n"}, LINK_OK, 2},
        {"digits among other text are no result", dial, {"ATDT12\r\r\nNO CARRIER\r\n"}, LINK_NO_CARRIER, 1},
        {"RING, then OK to the repeated command", reset, {"2\r", "0\r"}, LINK_OK, 2},
        {"RING twice", reset, {"2\r", "2\r"}, LINK_RING, 2},
        // A RING while a dial is answered is a call coming in: the dial waits on for its own
        // answer and is sent again only after silence.
        {"RING, then CONNECT to the one dial", dial, {"2\r1\r"}, LINK_OK, 1},
        {"RING in words, then CONNECT to the one dial", dial, {"\r\nRING\r\n\r\nCONNECT\r\n"}, LINK_OK, 1},
        {"RING, then NO CARRIER to the one dial", dial, {"2\r3\r"}, LINK_NO_CARRIER, 1},
        {"RING to each dial is no answer", dial, {"2\r", "2\r"}, LINK_NO_MODEM_RESPONSE, 2},
        {"RING, then silence", reset, {"2\r", ""}, LINK_NO_MODEM_RESPONSE, 2},
        {"ERROR twice", reset, {"\r\nERROR\r\n", "4\r"}, LINK_MODEM_ERROR, 2},
        {"ERROR, then OK to the repeated command", reset, {"4\r", "\r\nOK\r\n"}, LINK_OK, 2},
        {"NO CARRIER ends at once", dial, {"3\r"}, LINK_NO_CARRIER, 1},
        {"numeric 6", dial, {"6\r"}, LINK_NO_CARRIER, 1},
        {"numeric 8", dial, {"8\r"}, LINK_NO_CARRIER, 1},
        {"code 5 is ignored until the time-out", reset, {"5\r", "0\r"}, LINK_OK, 2},
        {"silence, then OK", reset, {"", "0\r"}, LINK_OK, 2},
        {"silence twice", reset, {}, LINK_NO_MODEM_RESPONSE, 2},
        {"after a hang-up NO CARRIER is success", hangUp, {"3\r"}, LINK_OK, 1},
        {"after a hang-up ERROR is success", hangUp, {"ATH0\r\r\nERROR\r\n"}, LINK_OK, 1},
        // The echo of a command's last digit and CR, sent after the drain, is no numeric result.
        {"echoed last digit, then NO CARRIER", dial51, {"3\r"}, LINK_NO_CARRIER, 1, 1},
        {"echoed last digit, then CONNECT", dial51, {"1\r"}, LINK_OK, 1, 1},
        {"echo on, verbose OK", reset, {"\r\nOK\r\n"}, LINK_OK, 1, 1},
        {"echo on, RING then OK", reset, {"2\r", "0\r"}, LINK_OK, 2, 1},
        // A slow echo: when the link drains, the echo of the digit sent just before is still on
        // the way, so the digits that come after the drain ("51", "56") are the echo's tail and
        // no result code 5, and one late digit ("1") is no CONNECT.
        {"slow echo of the last two digits, then NO CARRIER", dial51, {"3\r"}, LINK_NO_CARRIER, 1, 15},
        {"slow echo of the last two digits, then CONNECT", dial7, {"1\r"}, LINK_OK, 1, 15},
        {"slow echo of the last two digits, then silence", dial51, {}, LINK_NO_MODEM_RESPONSE, 2, 15},
        {"slower echo of the last three digits, then NO CARRIER", dial7, {"3\r"}, LINK_NO_CARRIER, 1, 25},
        // An initialisation string that turns the echo back on can make the modem echo the
        // dialled number's tail late, on a line of its own: three digits are no result code.
        {"late echo of the number's tail, then CONNECT", dial7, {"456\r\r\nCONNECT\r\n"}, LINK_OK, 1},
        {"late echo of the number's tail, then numeric CONNECT", dial7, {"456\r1\r"}, LINK_OK, 1},
        // Three-digit codes of the extended sets are read by their first digit, which gives
        // the CONNECT codes their meaning; a carrier report (150 to 162) is no answer, the
        // CONNECT that follows it is. A run of the dialled number's own digits never is a code,
        // nor are four digits.
        {"three-digit CONNECT 46666", dial, {"107\r"}, LINK_OK, 1},
        {"echoed dial, then a three-digit CONNECT 32000", dial, {"ATDT0123\r\r\n165\r"}, LINK_OK, 1},
        {"the carrier of a 56k call, then its CONNECT", dial, {"151\r165\r"}, LINK_OK, 1},
        {"a carrier report alone is no answer", dial, {"150\r", "162\r"}, LINK_NO_MODEM_RESPONSE, 2},
        {"a carrier report, then NO CARRIER", dial, {"162\r3\r"}, LINK_NO_CARRIER, 1},
        {"an unknown three-digit code by its first digit", dial, {"345\r"}, LINK_NO_CARRIER, 1},
        {"three digits from inside the dialled number are no code", dial7, {"234\r3\r"}, LINK_NO_CARRIER, 1},
        {"a code that the dialled number holds is taken for its echo",
         [](TestLink& l) { l.DialNumber("5551070", "", false, false, 0, 30, false); },
         {"107\r", "107\r"},
         LINK_NO_MODEM_RESPONSE,
         2},
        {"four digits are no code", dial, {"1071\r3\r"}, LINK_NO_CARRIER, 1},
        {"late echo after the echoed last digit, then NO CARRIER",
         dial7,
         {"456\r3\r"},
         LINK_NO_CARRIER,
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        int commands = 0;
        ModemAnswers(*rig.port, c.answers, &commands, c.echoLagMs);
        c.start(*rig.link);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(commands, c.commandsSent);
        EXPECT_EQ(rig.link->ModemNoResponseCount(), c.result == LINK_NO_MODEM_RESPONSE ? 1 : 0);
    }
}

// A modem whose carrier, compression or protocol reports are on sends them after a dial is
// answered and before its CONNECT: a line of two digits from 40 up, or words. Such a line is
// no answer to the dial, which ends on what follows it: the CONNECT, a NO CARRIER, or its own
// time-out. Below 40 a two-digit line keeps its meaning by the first digit (12 is CONNECT 9600,
// 2x a RING, which a dial waits past, 3x NO CARRIER), and to every other command a two-digit
// line from 40 up keeps it too: 4x ERROR (the command goes again), 5x waits to the time-out,
// 6x to 8x NO CARRIER, 9x no result. Each line is sent in the two forms a modem uses: ended by
// CR with digits on, between line ends with result words on.
TEST(ModemDialogue, ATwoDigitReportFromFortyIsNoAnswerToADial) {
    struct Form {
        const char* legend;
        std::string (*line)(const std::string&);
        std::string connect, noCarrier, ok;
    };
    const Form forms[] = {
        {"digits", [](const std::string& t) { return t + "\r"; }, "1\r", "3\r", "0\r"},
        {"words", [](const std::string& t) { return "\r\n" + t + "\r\n"; }, "\r\nCONNECT 9600\r\n",
         "\r\nNO CARRIER\r\n", "\r\nOK\r\n"},
    };
    struct Expect {
        std::int16_t result;
        int commands;
    };
    // What a dial answered "<code>", then CONNECT, ends with.
    const auto dialThenConnect = [](int code) -> Expect {
        if (code >= 40) return {LINK_OK, 1};
        if (code >= 30) return {LINK_NO_CARRIER, 1};
        return {LINK_OK, 1};  // CONNECT (1x), or a RING (2x) and then the CONNECT
    };
    // What a reset answered "<code>", then OK, ends with (its repeat is answered OK): the table's
    // rule by the first digit.
    const auto resetThenOk = [](int code) -> Expect {
        switch (code / 10) {
            case 2:                       // RING: the reset goes again
            case 4:                       // ERROR: the same
            case 5: return {LINK_OK, 2};  // waits to the time-out, then goes again
            case 3:                       // NO CARRIER
            case 6:
            case 7:
            case 8: return {LINK_NO_CARRIER, 1};
            default: return {LINK_OK, 1};  // 1x CONNECT; 9x no result, then the OK
        }
    };
    struct Case {
        std::string legend;
        bool dial;
        std::vector<std::string> answers;
        Expect want;
    };
    std::vector<Case> cases;
    for (const Form& f : forms) {
        for (int code = 10; code <= 99; ++code) {
            const std::string report = f.line(std::to_string(code));
            const std::string name = std::to_string(code) + " in " + f.legend;
            cases.push_back({name + ", then CONNECT", true, {report + f.connect}, dialThenConnect(code)});
            cases.push_back({name + ", then OK to a reset", false, {report + f.ok, f.ok}, resetThenOk(code)});
            if (code < 40) continue;
            cases.push_back({name + ", then NO CARRIER", true, {report + f.noCarrier}, {LINK_NO_CARRIER, 1}});
            // Nothing but the report, to the dial and to its repeat: silence.
            cases.push_back({name + " alone", true, {report, report}, {LINK_NO_MODEM_RESPONSE, 2}});
        }
        // Reports in words, alone or several, as modems word them.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"CARRIER 9600"},
              {"PROTOCOL: LAPM"},
              {"COMPRESSION: V.42BIS"},
              {"CARRIER 28800", "PROTOCOL: LAPM", "COMPRESSION: V.42BIS"},
              {"PROTOCOL: NONE"},
              {"COMPRESSION: NONE"},
              {"45", "55", "65"}}) {
            std::string reports, name;
            for (const std::string& w : words) {
                reports += f.line(w);
                name += (name.empty() ? "" : ", ") + w;
            }
            cases.push_back(
                {name + " in " + f.legend + ", then CONNECT", true, {reports + f.connect}, {LINK_OK, 1}});
        }
    }
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::vector<std::string> wrong;
    for (const Case& c : cases) {
        DialRig rig;
        int commands = 0;
        ModemAnswers(*rig.port, c.answers, &commands);
        if (c.dial)
            rig.link->DialNumber("0123", "", false, false, 0, 30, false);
        else
            rig.link->SendModemReset();
        rig.Run();
        if (rig.link->Result() != c.want.result || commands != c.want.commands)
            wrong.push_back(c.legend + ": ended " + std::to_string(rig.link->Result()) + " after " +
                            std::to_string(commands) + " commands in " +
                            std::to_string(rig.clock.MonotonicMillis() / 1000) + " s");
    }
    std::string first;
    for (std::size_t i = 0; i < wrong.size() && i < 12; ++i) first += "\n    " + wrong[i];
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << cases.size() << " cases ended wrong:" << first;
}

// However late the echo of a dial comes, and whichever of its bytes the drain before the last
// two caught, the echo is never read as a result: the dial ends with the modem's own answer.
// Swept over echo lags of 1 to 150 ms (the link sends a byte every 10 ms; the answer comes
// 200 ms after the command), numbers whose tail digits are result codes or repeat, and answers
// alone or met by a second fault (RING first, NUL bytes in the answer's line).
TEST(ModemDialogue, AnEchoIsNoResultHoweverLateItComes) {
    struct Answer {
        const char* legend;
        std::vector<std::string> lines;
        std::int16_t result;
        int commandsSent;
    };
    const std::vector<Answer> answers = {
        {"numeric NO CARRIER", {"3\r"}, LINK_NO_CARRIER, 1},
        {"numeric CONNECT", {"1\r"}, LINK_OK, 1},
        {"NO CARRIER in words", {"\r\nNO CARRIER\r\n"}, LINK_NO_CARRIER, 1},
        {"RING, then CONNECT", {"2\r1\r"}, LINK_OK, 1},
        {"NUL bytes in a NO CARRIER line", {std::string{'\0', '\0', '3', '\0', '\r'}}, LINK_NO_CARRIER, 1},
    };
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::vector<std::string> wrong;
    for (const char* number : {"51", "39", "7", "55", "1212", "0123456"}) {
        for (const Answer& a : answers) {
            for (int lagMs = 1; lagMs <= 150; ++lagMs) {
                DialRig rig;
                int commands = 0;
                ModemAnswers(*rig.port, a.lines, &commands, lagMs);
                rig.link->DialNumber(number, "", false, false, 0, 30, false);
                rig.Run();
                if (rig.link->Result() != a.result || commands != a.commandsSent) {
                    wrong.push_back(std::string(number) + ", " + a.legend + ", echo " +
                                    std::to_string(lagMs) + " ms late: ended " +
                                    std::to_string(rig.link->Result()) + " after " +
                                    std::to_string(commands) + " dials");
                }
            }
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " cases ended wrong, first: " << wrong.front();
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// The sweep above met by what a modem puts on the line besides its echo and its answer: NUL
// bytes, or an unsolicited RING line (numeric or in words, as the answers are), waiting before
// the dial, among the echo the link drains before the dial's last two bytes, at that drain, or
// after it up to the answer; with the echo off, fast (each byte back before the next goes out)
// or slow; answered in words, by digits, or by three-digit codes of the extended sets. Every
// dial ends with the modem's own answer, and goes out once: a RING is no answer to a dial.
// VT_PRINT_SWEEP=1 prints how the dials ended, by placement, echo speed and answer.
TEST(ModemDialogue, StrayBytesNeverTurnAnEchoIntoTheAnswer) {
    struct Answer {
        const char* legend;
        std::string line;
        bool numeric;
        std::int16_t result;
    };
    const Answer answers[] = {
        {"3 (NO CARRIER)", "3\r", true, LINK_NO_CARRIER},
        {"1 (CONNECT)", "1\r", true, LINK_OK},
        {"NO CARRIER", "\r\nNO CARRIER\r\n", false, LINK_NO_CARRIER},
        {"CONNECT 9600", "\r\nCONNECT 9600\r\n", false, LINK_OK},
        {"107 (CONNECT 46666)", "107\r", true, LINK_OK},
        {"165 (CONNECT 32000)", "165\r", true, LINK_OK},
        {"151 (CARRIER 34000), then 165", "151\r165\r", true, LINK_OK},
    };
    constexpr int kNoStrayBytes = 1'000'000;
    constexpr int kBeforeDial = -1'000'000;  // waiting before the dial's first byte goes out
    // Where the stray bytes come, from the moment of the drain.
    struct Place {
        const char* legend;
        int fromDrainMs;
    };
    const Place places[] = {
        {"waiting before the dial", kBeforeDial},
        {"among the drained echo", -25},
        {"just before the drain", -1},
        {"at the drain", 0},
        {"just after the drain", 1},
        {"after the dial's CR", 15},
        {"just before the answer", 205},
    };
    struct Stray {
        std::string legend;
        bool ring;
        int fromDrainMs;
    };
    std::vector<Stray> strays = {{"no stray bytes", false, kNoStrayBytes}};
    for (const Place& place : places) {
        strays.push_back({std::string("NUL bytes ") + place.legend, false, place.fromDrainMs});
        strays.push_back({std::string("RING ") + place.legend, true, place.fromDrainMs});
    }
    const int lags[] = {0, 1, 2, 5, 9, 10, 11, 15, 19, 20, 21, 30, 45, 60, 100, 150};
    const auto speed = [](int lagMs) {
        return lagMs == 0 ? "echo off" : lagMs < 10 ? "fast echo" : "slow echo";
    };

    struct Tally {
        int dials = 0;
        int right = 0;
        std::map<std::string, int> endings;  // how the wrong ones ended
    };
    std::map<std::string, Tally> table;  // placement | echo speed | answer
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::vector<std::string> wrong;
    for (const char* number : {"51", "39", "7", "55", "1212", "0123456"}) {
        const int commandLength = static_cast<int>(std::strlen(number)) + 5;  // "ATDT", the number, CR
        for (const Answer& a : answers) {
            for (const Stray& stray : strays) {
                StrayBytes bytes;
                if (stray.fromDrainMs != kNoStrayBytes) {
                    bytes.bytes = !stray.ring ? std::string(3, '\0') : a.numeric ? "2\r" : "\r\nRING\r\n";
                    bytes.fromDrainMs =
                        stray.fromDrainMs == kBeforeDial ? -10 * (commandLength - 2) - 20 : stray.fromDrainMs;
                    bytes.commandLength = commandLength;
                }
                for (int lagMs : lags) {
                    DialRig rig;
                    int commands = 0;
                    NoisyModemAnswers(*rig.port, {a.line, a.line}, &commands, lagMs, bytes);
                    rig.link->DialNumber(number, "", false, false, 0, 30, false);
                    rig.Run();
                    const std::string row = stray.legend + " | " + speed(lagMs) + " | " + a.legend;
                    Tally& t = table[row];
                    ++t.dials;
                    if (rig.link->Result() == a.result && commands == 1) {
                        ++t.right;
                        continue;
                    }
                    const std::string ending = "ended " + std::to_string(rig.link->Result()) + " after " +
                                               std::to_string(commands) + " dials";
                    ++t.endings[ending];
                    wrong.push_back(std::string("dial ") + number + ", " + row + ", echo " +
                                    std::to_string(lagMs) + " ms late: " + ending);
                }
            }
        }
    }
    std::string summary;
    for (const auto& [row, t] : table) {
        summary += "\n  " + row + " | " + std::to_string(t.right) + "/" + std::to_string(t.dials) + " right";
        for (const auto& [ending, n] : t.endings) summary += ", " + std::to_string(n) + " " + ending;
    }
    if (const char* print = std::getenv("VT_PRINT_SWEEP"); print && *print == '1')
        std::printf("%s\n", summary.c_str());
    int dials = 0;
    for (const auto& [row, t] : table) dials += t.dials;
    std::string first;
    for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) first += "\n    " + wrong[i];
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << dials << " dials ended wrong, the first:" << first
                               << "\nby row:" << summary;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A modem result read by one command never answers the next: a request of the modem-result
// kind reads its own answer, whatever the command before it was answered.
TEST(ModemDialogue, EachCommandReadsItsOwnAnswer) {
    struct Case {
        const char* legend;
        std::vector<std::string> answers;  // first the reset's, then the request's
        std::int16_t result;
    };
    for (const Case& c :
         std::vector<Case>{{"silent second command", {"0\r"}, LINK_NO_MODEM_RESPONSE},
                           {"second command refused", {"0\r", "4\r", "4\r"}, LINK_MODEM_ERROR},
                           {"first refused, second accepted", {"4\r", "4\r", "0\r"}, LINK_OK},
                           {"first silent, second accepted", {"", "", "0\r"}, LINK_OK}}) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        int commands = 0;
        ModemAnswers(*rig.port, c.answers, &commands);
        rig.link->SendModemReset();
        rig.Run();
        LinkReplySpec spec;
        spec.kind = REPLY_MODEM_RESULT;
        rig.link->StartRequest(CommandRequest(spec, "ATI\r", 2));
        rig.Run();
        EXPECT_EQ(rig.link->Result(), c.result);
        EXPECT_EQ(rig.link->ModemNoResponseCount(), c.result == LINK_NO_MODEM_RESPONSE ? 1 : 0);
    }
}

TEST(ModemDialogue, SilenceRunsTheCommandTwiceForItsTimeOutEach) {
    Rig<> rig;
    rig.link->SendModemReset();  // 8 s: 80 ticks of silence, plus one wait tick per send
    EXPECT_EQ(rig.Run(), 162);
    EXPECT_EQ(rig.port->AllWrittenText(), "ATZ\rATZ\r");
    EXPECT_EQ(rig.link->Result(), LINK_NO_MODEM_RESPONSE);
}

TEST(ModemDialogue, CommandBytesGoOutTenMillisecondsApart) {
    Rig<> rig;
    int commands = 0;
    ModemAnswers(*rig.port, {"0\r"}, &commands);
    rig.link->SendModemReset();
    rig.Run();
    // The leading 0 ms wait ends at the first tick (50 ms).
    EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{60, 70, 80, 90}));
}

TEST(ModemDialogue, CommandTexts) {
    struct Case {
        const char* legend;
        std::function<int(TestLink&)> start;
        const char* sent;
        int timeoutSeconds;
    };
    const std::vector<Case> cases = {
        {"answer mode", [](TestLink& l) { return l.SetModemAnswerMode(true); }, "ATE0V0S0=1\r", 8},
        {"no answer", [](TestLink& l) { return l.SetModemAnswerMode(false); }, "ATE0V0S0=0\r", 8},
        {"carrier wait", [](TestLink& l) { return l.SetModemCarrierWait(45); }, "ATS0=0S7=45V0E0Q0X0\r", 8},
        {"init string", [](TestLink& l) { return l.SendAtCommand("&F&C1"); }, "AT&F&C1\r", 8},
        {"hang-up", [](TestLink& l) { return l.SendHangUp(); }, "ATH0\r", 8},
        {"tone dial with prefix added",
         [](TestLink& l) { return l.DialNumber("0123", "9,", false, true, 0, 30, false); }, "ATDT9,0123\r",
         40},
        {"prefix not doubled",
         [](TestLink& l) { return l.DialNumber("9,0123", "9,", false, true, 0, 30, false); }, "ATDT9,0123\r",
         40},
        {"prefix taken off",
         [](TestLink& l) { return l.DialNumber("9,0123", "9,", true, false, 0, 50, false); }, "ATDP0123\r",
         60},
        {"empty prefix", [](TestLink& l) { return l.DialNumber("0123", "", false, true, 0, 30, false); },
         "ATDT0123\r", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        EXPECT_EQ(c.start(*rig.link), LINK_OK);
        rig.Run(2);
        EXPECT_EQ(rig.port->AllWrittenText(), c.sent);
        EXPECT_EQ(rig.link->TimeoutTicks(), c.timeoutSeconds * 10);
    }
}

TEST(ModemDialogue, DialStringWithOtherCharactersIsRefusedUnsent) {
    for (const auto& [number, prefix] : std::vector<std::pair<const char*, const char*>>{
             {"0123\rATH", ""}, {"0123;", ""}, {"0123", "9\r"}, {"01E23", ""}}) {
        Rig<> rig;
        EXPECT_EQ(rig.link->DialNumber(number, prefix, false, true, 0, 30, false), -1) << number;
        rig.Run(5);
        EXPECT_TRUE(rig.port->Writes().empty()) << number;
    }
}

TEST(ModemDialogue, SettledDialWaitsFourSecondsAfterConnect) {
    Rig<> rig;
    int commands = 0;
    ModemAnswers(*rig.port, {"1\r"}, &commands);
    rig.link->DialNumber("0123", "", false, false, 25, 30, true);
    EXPECT_EQ(rig.link->DialTime(), 25);
    EXPECT_EQ(rig.link->ScriptSlot(3), STATE_WAIT);
    EXPECT_EQ(rig.link->ScriptParam(3), 4000u);
    rig.Run();
    EXPECT_EQ(rig.link->Result(), LINK_OK);
    // The CR goes out at 140 ms (after the 50 ms wait tick, nine bytes 10 ms apart); CONNECT
    // comes 200 ms later, on a tick, and the end comes 4 s after it.
    EXPECT_GE(rig.clock.MonotonicMillis() - rig.start, 4000 + 290);
    EXPECT_EQ(rig.clock.MonotonicMillis() - rig.start, 140 + 200 + 4000);
}

// The characters go out 400 ms apart however late the next tick comes after one of them, also
// much later than the gap: a modem whose guard time is half a second (S12=25, the suite's own
// initialisation string) takes "+++" only when its characters come closer together than that.
TEST(ModemDialogue, EscapeHasSilenceBeforeAndAfter) {
    for (const int tickAfterMs : {0, 100, 250, 600, 2000}) {
        SCOPED_TRACE("the next tick " + std::to_string(tickAfterMs) + " ms after a character");
        Rig<> rig;
        rig.link->SendEscapeSequence(false);
        while (rig.link->ticking) {
            // The window's timer fires once the tick that sent a character has returned.
            const bool sending = rig.link->CurrentState() == STATE_SEND_COMMAND;
            rig.clock.Advance(sending ? tickAfterMs : rig.link->interval);
            rig.link->OnTick();
        }
        EXPECT_EQ(rig.port->AllWrittenText(), "+++");
        EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{1900, 2300, 2700}));
        EXPECT_EQ(rig.clock.MonotonicMillis() - rig.start, 2700 + 1500);
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
}

TEST(ModemDialogue, EscapeWithoutGapsSendsAllThreeAtOnce) {
    Rig<> rig;
    rig.link->SendEscapeSequence(true);
    rig.Run();
    EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{1500, 1500, 1500}));
}

// A modem on line takes the escape only when its guard times hold; a program held up between
// the characters by a busy machine parts them, and the modem passes them on and stays in its
// call. It answers an escape it took with its OK: an escape that got none goes out again, with
// its own silence before and after, three times in all. A modem at its commands (no call
// connected in this session) never answers "+++", which then goes out once.
TEST(ModemDialogue, AnEscapeOnLineGoesOutAgainUntilTheModemAnswersIt) {
    struct Case {
        const char* legend;
        bool dialFirst;      // a dial answered CONNECT put the modem on line
        int answeredEscape;  // the escape (1, 2, 3) the modem answers; 0: none
        std::string answer;  // what it sends 500 ms after the escape's last character
        int escapesSent;
    };
    const std::vector<Case> cases = {
        {"at its commands", false, 0, "", 1},
        {"on line, the first taken", true, 1, "0\r", 1},
        {"on line, the first taken, result words", true, 1, "\r\nOK\r\n", 1},
        {"on line, the first taken, NUL bytes in the answer", true, 1,
         std::string("\0\0"
                     "0\r",
                     4),
         1},
        {"on line, the first taken, a RING before the OK", true, 1, "2\r0\r", 1},
        {"on line, the first one parted", true, 2, "0\r", 2},
        {"on line, two parted", true, 3, "0\r", 3},
        {"on line, none taken", true, 0, "", 3},
        {"on line, only the logger's bytes", true, 0, "\r\n:0300\r\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        Rig<> rig;
        int pluses = 0;
        int answered = c.answeredEscape;
        rig.port->SetPeer([&](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
            for (std::uint8_t b : w) {
                if (b == '\r') p.Deliver(200, "1\r");  // the dial's CONNECT
                if (b != '+' || ++pluses % 3 != 0) continue;
                const int escape = pluses / 3;
                if (escape == answered || (answered == 0 && !c.answer.empty())) p.Deliver(500, c.answer);
            }
        });
        if (c.dialFirst) {
            rig.link->DialNumber("0123", "", false, false, 0, 30, false);
            rig.Run();
            ASSERT_EQ(rig.link->Result(), LINK_OK);
        }
        const std::int64_t escapeStart = rig.clock.MonotonicMillis();
        const std::size_t before = rig.port->AllWrittenText().size();
        rig.link->SendEscapeSequence(false);
        rig.Run();
        EXPECT_EQ(rig.port->AllWrittenText().substr(before), std::string(3 * c.escapesSent, '+'));
        EXPECT_EQ(rig.link->Result(), LINK_OK);
        // Each escape: 1.5 s of silence, each character after a pause of 400 ms, 1.5 s of silence.
        EXPECT_EQ(rig.clock.MonotonicMillis() - escapeStart, c.escapesSent * (1500 + 3 * 400 + 1500));
        // The next escape of the session is confirmed only while the modem is still on line.
        const std::size_t afterFirst = rig.port->AllWrittenText().size();
        answered = -1;
        rig.link->SendEscapeSequence(false);
        rig.Run();
        const bool stillOnLine = c.dialFirst && c.answeredEscape == 0;
        EXPECT_EQ(rig.port->AllWrittenText().size() - afterFirst, stillOnLine ? 9u : 3u);
    }
}

TEST(ModemDialogue, ResetWritesStraightToThePortAndDrains) {
    Rig<> rig;
    rig.port->Deliver(0, "noise");
    rig.link->WriteModemReset();
    EXPECT_EQ(rig.port->AllWrittenText(), "ATZ\r");
    EXPECT_EQ(rig.WriteTimes(), (std::vector<std::int64_t>{0, 10, 20, 30}));
    EXPECT_EQ(rig.clock.MonotonicMillis() - rig.start, 1040);
    EXPECT_EQ(rig.port->Pending(), 0u);
    EXPECT_FALSE(rig.link->ticking);
}

TEST(SerialLink, LineCodes) {
    struct Case {
        int code;
        vt::Parity parity;
        int bits;
    };
    for (const Case& c : std::vector<Case>{{1, vt::Parity::Even, 7},
                                           {2, vt::Parity::Even, 8},
                                           {3, vt::Parity::Odd, 8},
                                           {4, vt::Parity::None, 7},
                                           {5, vt::Parity::Odd, 7},
                                           {0, vt::Parity::None, 8},
                                           {9, vt::Parity::None, 8}}) {
        Rig<> rig;
        EXPECT_EQ(rig.link->SetCommParams(19200, 0, static_cast<std::uint8_t>(c.code), false), 0);
        const vt::LineSettings& line = rig.port->Lines().back();
        EXPECT_EQ(line.parity, c.parity) << c.code;
        EXPECT_EQ(line.dataBits, c.bits) << c.code;
        EXPECT_EQ(line.baud, 19200);
    }
}

// Every rate of the baud codes goes to the port as it is: 230400 runs at 230400, not at the
// next rate of another platform's driver.
TEST(SerialLink, EveryRateIsSetAsItIs) {
    for (const int baud : {300, 1200, 9600, 115200, 230400}) {
        Rig<> rig;
        EXPECT_EQ(rig.link->SetCommParams(baud, 0, 0, false), 0);
        EXPECT_EQ(rig.port->Lines().back().baud, baud);
        EXPECT_EQ(rig.link->BaudRate(), baud);
    }
}

TEST(SerialLink, DtrPulseIsOffFor250Milliseconds) {
    Rig<> rig;
    const std::size_t before = rig.port->DtrChanges().size();
    EXPECT_EQ(rig.link->SetCommParams(9600, 0, 0, true), 0);
    const auto& dtr = rig.port->DtrChanges();
    ASSERT_EQ(dtr.size(), before + 2);
    EXPECT_FALSE(dtr[before].on);
    EXPECT_TRUE(dtr[before + 1].on);
    EXPECT_EQ(dtr[before + 1].atMs - dtr[before].atMs, 250);
}

TEST(SerialLink, OpenResults) {
    struct Case {
        const char* legend;
        int openResult;
        int configureResult;
        int want;
    };
    for (const Case& c : std::vector<Case>{{"opened", 0, 0, 0},
                                           {"no such device", vt::kPortNotFound, 0, -5},
                                           {"in use", vt::kPortAccessDenied, 0, -9},
                                           {"other failure", vt::kPortOtherError, 0, -1},
                                           {"settings refused", 0, vt::kPortRefusedSettings, -3}}) {
        vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
        vt::FakeClock clock;
        vt::FakeSleeper sleeper(&clock);
        auto port = std::make_unique<vt::FakeSerialPort>(clock);
        port->SetOpenResult(c.openResult);
        port->SetConfigureResult(c.configureResult);
        auto* p = port.get();
        TestLink link(1, std::move(port), &clock, &sleeper);
        EXPECT_EQ(link.OpenPort(1, 9600, 0), c.want) << c.legend;
        EXPECT_EQ(link.DecodedFileName(), "coma0100.tmp");
        EXPECT_EQ(link.RawFileName(), "comn0100.tmp");
        if (c.want == 0) {
            EXPECT_EQ(p->OpenedIndex(), 1);
            EXPECT_EQ(sleeper.TotalMillis(), 200);  // the port settles before use
        }
    }
}

TEST(SerialLink, CloseDrainsPurgesAndCloses) {
    Rig<> rig;
    rig.port->Deliver(0, "left over");
    EXPECT_EQ(rig.link->ClosePort(), 0);
    EXPECT_FALSE(rig.port->IsOpen());
    EXPECT_EQ(rig.port->PurgeCount(), 1);
    EXPECT_EQ(rig.link->ClosePort(), 0);  // already closed
}

TEST(SerialLink, ReadDropsNulBytesWhenAsked) {
    Rig<> rig;
    rig.port->Deliver(0, std::string_view("a\0b\0\0c", 6));
    std::uint8_t buf[16];
    EXPECT_EQ(rig.link->ReadBytes(buf, 16, false, true), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
}

}  // namespace
}  // namespace linktest
