// Two sessions one after another through one modem, as an office runs them: the first ends in a
// time-out while the logger is still trickling a long reply a byte at a time; its hang-up must
// reach the modem all the same, and the next session, which has no fault of its own, must find
// the modem answering and end right. Also a session after one that left the modem in its call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comms/download_dialog.h"
#include "exchange/virtual_exchange.h"
#include "link/link_request.h"

namespace {

using vx::LineSetup;
using vx::VirtualExchange;

// A memory logger at 9600 baud: its third reply frame, a long read of its memory, comes a byte
// every 300 ms, for minutes, far past the program's time-out for it. Only that frame is slow.
constexpr int kType = 15;
constexpr const char* kSlowLongReply = "slow-bytes:3:1";

TEST(ModemSequence, SessionAfterOneThatTimedOutUnderASendingLoggerEndsRight) {
    struct Case {
        const char* legend;
        bool wakeUpCall;  // the second session rings the logger's number first
    };
    for (const Case& c : {Case{"dialled at once", false}, Case{"after a wake-up call", true}}) {
        SCOPED_TRACE(c.legend);
        VirtualExchange x(LineSetup{true, kType, 9600, true, 2000, 60, {kSlowLongReply}});
        DownloadOptions options;
        SessionRecord first = x.Session(kType);
        CAlarmConfig firstModel;
        firstModel.ApplyLoggerType(kType, 0);
        x.Run(std::make_unique<CDownloadDlg>(&options, &first, &firstModel));
        ASSERT_EQ(x.Fired(sim::Fault::SlowBytes), 1);
        EXPECT_EQ(x.Ended(), CCommsDlg::kIdCancel);
        EXPECT_EQ(x.Dialog().Result(), LINK_TIMEOUT);
        // The escape was heard while the logger sent: the hang-up was answered the first time.
        EXPECT_EQ(x.TimesWritten("ATH0\r"), 1);
        EXPECT_FALSE(x.PortOpen());
        const std::size_t boxesBefore = x.Boxes().size();

        SessionRecord second = x.Session(kType);
        if (c.wakeUpCall) {
            second.dialMode = kDialWakeCall;
            SetRecordText(second.pager, VirtualExchange::kNumber);
        }
        CAlarmConfig secondModel;
        secondModel.ApplyLoggerType(kType, 0);
        x.Run(std::make_unique<CDownloadDlg>(&options, &second, &secondModel));
        EXPECT_EQ(x.Ended(), CCommsDlg::kIdOk) << "ended with " << x.Dialog().Result();
        for (std::size_t i = boxesBefore; i < x.Boxes().size(); ++i)
            ADD_FAILURE() << "message: " << x.Boxes()[i].text;
        EXPECT_EQ(x.Fired(sim::Fault::SlowBytes), 1);
        EXPECT_FALSE(x.PortOpen());
    }
}

// The session before lost every escape of its end to noise on the line, and its modem ignores
// DTR going off (&D0): the modem is left in the call, passing on to the logger whatever comes.
// The next session's opening escape and reset bring it back to its commands, and the session
// ends right.
TEST(ModemSequence, SessionAfterOneThatLeftTheModemInItsCallEndsRight) {
    // The escapes the modem would take: the first session's closing one and the one of its
    // hang-up after the failure, each sent three times since the modem never answers it (the
    // opening escape finds the modem at its commands).
    VirtualExchange x(LineSetup{true, 56, 9600, true, 500, 60, {"lost-escape:1:6"}});
    DownloadOptions options;
    SessionRecord first = x.Session(56);
    SetRecordText(first.modemInit, "&D0");
    CAlarmConfig firstModel;
    firstModel.ApplyLoggerType(56, 0);
    x.Run(std::make_unique<CDownloadDlg>(&options, &first, &firstModel));
    ASSERT_EQ(x.Fired(sim::Fault::LostEscape), 6);
    ASSERT_FALSE(x.PortOpen());
    ASSERT_TRUE(x.ModemInCall()) << "the first session left the modem in its call";
    const std::size_t boxesBefore = x.Boxes().size();

    SessionRecord second = x.Session(56);
    CAlarmConfig secondModel;
    secondModel.ApplyLoggerType(56, 0);
    x.Run(std::make_unique<CDownloadDlg>(&options, &second, &secondModel));
    EXPECT_EQ(x.Ended(), CCommsDlg::kIdOk) << "ended with " << x.Dialog().Result();
    for (std::size_t i = boxesBefore; i < x.Boxes().size(); ++i)
        ADD_FAILURE() << "message: " << x.Boxes()[i].text;
    EXPECT_EQ(secondModel.GetLoggerType(), 56);
    EXPECT_FALSE(x.ModemInCall()) << "the second session hung up";
}

// The modem misses an escape it would take (noise in its guard time, or a program held up
// between the characters by a busy machine): it does not answer, and the escape goes out again
// until it does, three times in all. Swept over where the missed escapes fall: the wake-up
// call's escape and the closing one, each missed once, twice or three times, both missed at
// once, and with NUL bytes before every modem answer. Missed fewer than three times in a row,
// every hang-up is answered the first time and the session ends right with no message. Missed
// three times, the hang-up goes to the logger as data: after the closing escape the error's own
// hang-up (its escape taken) still ends the call, and the session, which has its data, ends
// right; after the wake-up call's, the session ends in "The modem did not respond."; missed six
// times, the modem stays in its call too. The modem ignores DTR (&D0), so only a hang-up that it
// heard ends the call.
TEST(ModemSequence, AnEscapeTheModemMissedGoesOutAgainWhereverItFalls) {
    struct Case {
        const char* legend;
        bool wakeUpCall;
        std::vector<std::string> faults;
        int missed;   // escapes the modem missed
        bool right;   // the session ends right
        int hangUps;  // "ATH0" sent, when the session ends right
        bool inCall;  // the modem is left in its call
    };
    // Escapes the modem takes, counted from 1: with a wake-up call its escape is the first and
    // the closing one comes after it; missed ones count too.
    const std::vector<Case> cases = {
        {"closing, once", false, {"lost-escape:1:1"}, 1, true, 1, false},
        {"closing, twice", false, {"lost-escape:1:2"}, 2, true, 1, false},
        {"closing, three times", false, {"lost-escape:1:3"}, 3, true, 3, false},
        {"closing and the error's, three times each", false, {"lost-escape:1:6"}, 6, false, 0, true},
        {"wake-up call's, once", true, {"lost-escape:1:1"}, 1, true, 2, false},
        {"wake-up call's, twice", true, {"lost-escape:1:2"}, 2, true, 2, false},
        {"wake-up call's, three times", true, {"lost-escape:1:3"}, 3, false, 0, false},
        {"after a wake-up call, closing, twice", true, {"lost-escape:2:2"}, 2, true, 2, false},
        {"both, once each", true, {"lost-escape:1:1", "lost-escape:3:1"}, 2, true, 2, false},
        {"both, twice each", true, {"lost-escape:1:2", "lost-escape:4:2"}, 4, true, 2, false},
        {"closing, twice, NULs before answers", false, {"lost-escape:1:2", "nul:1:0"}, 2, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        VirtualExchange x(LineSetup{true, 56, 9600, true, 500, 60, c.faults});
        DownloadOptions options;
        SessionRecord session = x.Session(56);
        SetRecordText(session.modemInit, "&D0");
        if (c.wakeUpCall) {
            session.dialMode = kDialWakeCall;
            SetRecordText(session.pager, VirtualExchange::kNumber);
        }
        CAlarmConfig model;
        model.ApplyLoggerType(56, 0);
        x.Run(std::make_unique<CDownloadDlg>(&options, &session, &model));
        EXPECT_EQ(x.Fired(sim::Fault::LostEscape), c.missed);
        EXPECT_EQ(x.Ended() == CCommsDlg::kIdOk, c.right) << "ended with " << x.Dialog().Result();
        if (c.right) {
            for (const auto& box : x.Boxes()) ADD_FAILURE() << "message: " << box.text;
            EXPECT_EQ(x.TimesWritten("ATH0\r"), c.hangUps);
            EXPECT_EQ(model.GetLoggerType(), 56);
        } else {
            ASSERT_EQ(x.Boxes().size(), 1u);
            EXPECT_EQ(x.Boxes()[0].text, "word 760\n\nword 2140") << "the modem did not respond";
        }
        EXPECT_EQ(x.ModemInCall(), c.inCall);
    }
}

}  // namespace
