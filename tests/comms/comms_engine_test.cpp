// The step engine headless: the list each connection builds, how an error rewrites it and how
// the exchange ends, steps that start nothing, cancelling, the port-open failure, the modem
// reset before the port closes, the waits and the texts of the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "comms/comms_errors.h"
#include "comms_fakes.h"
#include "platform/services.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"
#include "suite/suite_config_record.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

using namespace commstest;

namespace {

using Codes = std::vector<std::int32_t>;

// The list up to its first STEP_END.
Codes Head(const StepList& steps) {
    Codes out;
    for (std::int32_t code : steps) {
        if (code == STEP_END) break;
        out.push_back(code);
    }
    return out;
}

CommsSetup Conn(std::uint8_t type, std::uint8_t dialMode = 0, std::string pager = "") {
    CommsSetup s;
    s.connectionType = type;
    s.dialMode = dialMode;
    s.telephone = "555";
    s.pager = std::move(pager);
    s.modemInit = "AT&F";
    s.portIndex = 2;
    s.baudRate = 9600;
    s.loggerType = 1;
    return s;
}

// A request (by its recorded name and occurrence) that ends with a result other than success.
struct Failure {
    std::string request;
    int occurrence;
    int result;
};

class CommsEngine : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words, kWords);
        // Words that name their number, so that a message tells which word it shows.
        for (int n = 1; n < kWords; ++n) {
            const std::string text = "word " + std::to_string(n);
            words.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
        const std::pair<int, const char*> texts[] = {
            {193, "sec"}, {194, "min"}, {861, "Cancelling"}, {862, "Nothing to cancel"}, {468, "Dialling"},
        };
        for (auto [n, t] : texts) words.SetWord(t, static_cast<int>(std::string(t).size()), n);
        g_wordTable = &words;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // The link results whose message was shown, by the word each box begins with.
    std::vector<int> LinkMessages() const {
        std::vector<int> out;
        for (const auto& box : ui.Boxes())
            for (int r = 1; r <= LINK_CAPTURE_FILE_ERROR; ++r)
                if (box.text.substr(0, box.text.find('\n')) == "word " + std::to_string(LinkResultWord(r)))
                    out.push_back(r);
        return out;
    }

    // The suite's words and the program's own.
    static constexpr int kWords = 2500;

    // A session over the fake link, started.
    ScriptedSession& Start(const CommsSetup& setup, Codes codes,
                           const std::function<void(ScriptedSession&)>& prepare = {}) {
        dlg = std::make_unique<ScriptedSession>(setup, std::move(codes));
        auto owned = std::make_unique<FakeLink>();
        link = owned.get();
        dlg->fake = link;
        dlg->AttachLink(std::move(owned), view);
        if (prepare) prepare(*dlg);
        dlg->OnInitDialog(view);
        return *dlg;
    }

    // Ends every request as it starts, with the result of its rule (name and occurrence) or
    // success, until the dialog ends. The calls made after the first failure are kept.
    void RunToEnd(const std::vector<Failure>& failures = {}) {
        std::map<std::string, int> seen;
        for (int guard = 0; guard < 200 && !view.Ended(); ++guard) {
            ASSERT_TRUE(link->busy) << "the exchange stopped with no request running";
            const std::string last = link->calls.back();
            const int n = ++seen[last];
            int result = 0;
            for (const Failure& f : failures)
                if (f.request == last && f.occurrence == n) result = f.result;
            if (result != 0 && failedAt < 0) failedAt = static_cast<int>(link->calls.size());
            link->busy = false;
            link->result = result;
            dlg->OnSessionDone();
        }
        ASSERT_TRUE(view.Ended().has_value());
    }
    std::vector<std::string> CallsAfterFailure() const {
        if (failedAt < 0) return {};
        return {link->calls.begin() + failedAt, link->calls.end()};
    }

    CWordTable words;
    vt::FakeUiServices ui;
    vt::FakeClock clock;
    vt::ScopedServices services{&clock, nullptr, &ui};
    vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
    std::unique_ptr<ScriptedSession> dlg;
    FakeLink* link = nullptr;
    int failedAt = -1;
};

// ---- The list by connection ----

struct ListCase {
    const char* name;
    CommsSetup setup;
    Codes expected;
    const char* firstRequest;
};

TEST_F(CommsEngine, ListOfEachConnection) {
    const Codes session{40, 41};
    const Codes tail{-6, -1, -2, -3, -4, 0};
    const auto join = [](std::initializer_list<Codes> parts) {
        Codes out;
        for (const Codes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Codes closing{-6, -7, -2};
    const ListCase cases[] = {
        {"cable", Conn(1), session, "S40"},
        {"type 4 has no generic steps", Conn(4), session, "S40"},
        {"telephone, direct", Conn(0), join({tail, session, closing}), "escape"},
        {"wake-up call", Conn(0, 1, "777"),
         join({{-6, -1, -2, -9, -4, -8, -6, -7, -2, -10}, tail, session, closing}), "escape"},
        {"page with a dialogue", Conn(0, 2, "12345"),
         join({{-6, -1, -2, -9, -12, -11, 32, -6, -7, -2, -13}, tail, session, closing}), "escape"},
        {"page without a dialogue", Conn(0, 2, "12A45"),
         join({{-6, -1, -2, -9, -12, -11, -6, -7, -2, -13}, tail, session, closing}), "escape"},
        {"modem link", Conn(5), join({tail, session, closing}), "escape"},
        {"packet network", Conn(2), join({{20, 21, 22}, session, {20, 23, 24, 22}}), "padcall 555 0"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.setup, session);
        EXPECT_EQ(Head(dlg->Steps()), c.expected);
        EXPECT_EQ(dlg->Steps().back(), STEP_END);
        EXPECT_EQ(link->calls.at(0), "open 2 9600 cr");
        // Line settings are not requests: the first request follows them at once.
        const auto first = std::find_if(link->calls.begin() + 1, link->calls.end(),
                                        [](const std::string& s) { return s.rfind("line", 0) != 0; });
        ASSERT_NE(first, link->calls.end());
        EXPECT_EQ(*first, c.firstRequest);
    }
}

TEST_F(CommsEngine, LongestListStillEndsInEndSteps) {
    // A session that asks for more entries than the list has.
    Start(Conn(0, 2, "12345"), Codes(200, 40));
    EXPECT_EQ(dlg->Steps().back(), STEP_END);
    EXPECT_EQ(std::count(dlg->Steps().begin(), dlg->Steps().end(), 40), kStepListSize - 1 - 17);
}

// ---- Errors: the rewritten list and the outcome ----

struct ErrorCase {
    const char* name;
    CommsSetup setup;
    std::vector<Failure> failures;
    std::vector<std::string> after;  // calls from the failing request on
    int ending;
    std::vector<int> messages;
    Codes replies;  // session steps whose reply was taken
};

TEST_F(CommsEngine, ErrorsRewriteTheListAndEndTheExchange) {
    const std::vector<std::string> modemEnd{"escape", "hangup", "reset", "write ATZ", "close"};
    const auto withFailing = [](std::string first, std::vector<std::string> rest) {
        rest.insert(rest.begin(), std::move(first));
        return rest;
    };
    const ErrorCase cases[] = {
        {"wake-up call fails: not an error",
         Conn(0, 1, "777"),
         {{"dial 777 prefix  wait 0", 1, LINK_NO_CARRIER}},
         {},
         CCommsDlg::kIdOk,
         {},
         {40, 41}},
        {"hang-up after the wake-up call fails: the session still runs",
         Conn(0, 1, "777"),
         {{"hangup", 1, LINK_MODEM_ERROR}},
         {},
         CCommsDlg::kIdOk,
         {},
         {40, 41}},
        {"session step fails: hang-up steps, its message",
         Conn(0, 1, "777"),
         {{"S40", 1, LINK_TIMEOUT}},
         withFailing("S40", modemEnd),
         CCommsDlg::kIdCancel,
         {LINK_TIMEOUT},
         {40}},
        {"closing hang-up fails: cleared, the line is hung up",
         Conn(0, 1, "777"),
         {{"hangup", 2, LINK_NO_CARRIER}},
         {},
         CCommsDlg::kIdOk,
         {},
         {40, 41}},
        {"dial fails",
         Conn(5),
         {{"dial 555 prefix  wait 0", 1, LINK_NO_CARRIER}},
         withFailing("dial 555 prefix  wait 0", modemEnd),
         CCommsDlg::kIdCancel,
         {LINK_NO_CARRIER},
         {}},
        {"a failure while hanging up keeps the first result",
         Conn(5),
         {{"S41", 1, LINK_CHECKSUM_ERROR}, {"hangup", 1, LINK_NO_CARRIER}},
         withFailing("S41", modemEnd),
         CCommsDlg::kIdCancel,
         {LINK_CHECKSUM_ERROR},
         {40, 41}},
        {"packet network",
         Conn(2),
         {{"S40", 1, LINK_TIMEOUT}},
         {"S40", "line 9600 cr code 1", "padrecall", "padclear", "close"},
         CCommsDlg::kIdCancel,
         {LINK_TIMEOUT},
         {40}},
        {"cable: straight to the end",
         Conn(1),
         {{"S40", 1, LINK_NAK}},
         {"S40", "close"},
         CCommsDlg::kIdCancel,
         {LINK_NAK},
         {40}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.endings.clear();
        ui.Clear();
        failedAt = -1;
        Start(c.setup, {40, 41});
        RunToEnd(c.failures);
        if (!c.after.empty()) {
            ASSERT_GE(failedAt, 1);
            failedAt -= 1;  // from the failing request itself
            EXPECT_EQ(CallsAfterFailure(), c.after);
        }
        EXPECT_EQ(view.Ended(), c.ending);
        EXPECT_EQ(LinkMessages(), c.messages);
        // Every session step whose reply was taken, in order, ended before the failure.
        Codes sessionReplies;
        for (std::int32_t code : dlg->replies)
            if (code >= STEP_SESSION_FIRST) sessionReplies.push_back(code);
        EXPECT_EQ(sessionReplies, c.replies);
        EXPECT_EQ(dlg->finished, c.ending == CCommsDlg::kIdOk ? 1 : 0);
    }
}

// An exchange through a modem that ended with an answer a new call may get past (no carrier, a
// call coming in, no answer at all) says that trying again may help; other endings, and the same
// result over a cable, show the link's message alone.
TEST_F(CommsEngine, AModemAnswerThatANewCallMayGetPastSaysTryingAgainMayHelp) {
    struct Case {
        const char* legend;
        CommsSetup setup;
        Failure failure;
        bool hint;
    };
    const Case cases[] = {
        {"no answer to the reset", Conn(5), {"reset", 1, LINK_NO_MODEM_RESPONSE}, true},
        {"no carrier on the dial", Conn(0), {"dial 555 prefix  wait 0", 1, LINK_NO_CARRIER}, true},
        {"a ring to the set-up, twice", Conn(0, 1, "777"), {"answer off", 1, LINK_RING}, true},
        {"the modem refuses its initialisation", Conn(5), {"at AT&F", 1, LINK_MODEM_ERROR}, false},
        {"the logger does not answer", Conn(5), {"S40", 1, LINK_TIMEOUT}, false},
        {"no answer over a cable", Conn(1), {"S40", 1, LINK_NO_MODEM_RESPONSE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        view.endings.clear();
        Start(c.setup, {40, 41});
        RunToEnd({c.failure});
        EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
        ASSERT_EQ(ui.Boxes().size(), 1u);
        const std::string word = "word " + std::to_string(LinkResultWord(c.failure.result));
        EXPECT_EQ(ui.Boxes()[0].text, c.hint ? word + "\n\nword 2140" : word);
    }
}

TEST_F(CommsEngine, ANumberTheLinkRefusesToSendEndsTheExchangeWithTheInvalidNumberMessage) {
    // A stored number with characters other than dial characters: nothing is dialled, the line
    // is hung up as after a failed call, and the user is told the number is not valid.
    struct Case {
        const char* legend;
        CommsSetup setup;
        const char* refused;
        std::vector<std::string> end;  // the last requests: the connection's hang-up steps
    };
    const std::vector<std::string> modemEnd{"escape", "hangup", "reset", "write ATZ", "close"};
    const Case cases[] = {
        {"the logger's number", Conn(5), "555", modemEnd},
        {"the wake-up number, whose failed call is otherwise passed over", Conn(0, 1, "(777)"), "(777)",
         modemEnd},
        {"a packet-network address",
         Conn(2),
         "555",
         {"line 9600 cr code 1", "padrecall", "padclear", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui.Clear();
        view.endings.clear();
        Start(c.setup, {40, 41}, [&](ScriptedSession&) { link->refused.insert(c.refused); });
        RunToEnd();
        EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
        ASSERT_EQ(ui.Boxes().size(), 1u);
        EXPECT_EQ(ui.Boxes()[0].text, "word 578") << "the invalid-number message, not a link error";
        EXPECT_EQ(std::count(link->calls.begin(), link->calls.end(), "S40"), 0) << "no session step ran";
        for (const std::string& call : link->calls)
            EXPECT_EQ(call.find(c.refused), std::string::npos) << "sent: " << call;
        ASSERT_GE(link->calls.size(), c.end.size());
        EXPECT_EQ(
            std::vector<std::string>(link->calls.end() - static_cast<long>(c.end.size()), link->calls.end()),
            c.end);
    }
}

TEST_F(CommsEngine, ErrorListsOfTheConnections) {
    struct Case {
        const char* name;
        CommsSetup setup;
        Codes listAfter;
    };
    const Case cases[] = {
        {"modem", Conn(0), {-6, -7, -1}},
        {"packet network", Conn(2), {20, 23, 24}},
        {"cable", Conn(1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.setup, {40, 41});
        // Runs to the session's first step, then fails it.
        while (link->calls.back() != "S40") {
            link->busy = false;
            dlg->OnSessionDone();
        }
        link->busy = false;
        link->result = LINK_TIMEOUT;
        dlg->OnSessionDone();
        EXPECT_EQ(Head(dlg->Steps()), c.listAfter);
        EXPECT_EQ(dlg->Result(), LINK_TIMEOUT);
    }
}

// ---- Steps that start nothing ----

TEST_F(CommsEngine, StepsThatStartNothingNeverStallTheExchange) {
    // 41 is passed over by the session, 42 is a code the session does not handle, 31 a code
    // marked as passed over, 1 a code without generic handling.
    Start(Conn(5), {40, 41, 42, STEP_PASSED_OVER, 1, 43}, [](ScriptedSession& s) {
        s.passOver = {41};
        s.ignore = {42};
    });
    RunToEnd();
    EXPECT_EQ(view.Ended(), CCommsDlg::kIdOk);
    std::vector<std::string> session;
    for (const std::string& c : link->calls)
        if (c[0] == 'S') session.push_back(c);
    EXPECT_EQ(session, (std::vector<std::string>{"S40", "S43"}));
}

TEST_F(CommsEngine, AnExchangeThatReadOrWroteNothingIsNoSuccess) {
    Start(Conn(5), {40, 41}, [](ScriptedSession& s) { s.ignore = {40, 41}; });
    RunToEnd();
    EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
    EXPECT_EQ(dlg->finished, 0);
}

// ---- Cancel ----

TEST_F(CommsEngine, CancelEndsTheRunningRequestThroughTheErrorPath) {
    ScriptedSession& s = Start(Conn(1), {40, 41});
    s.OnCancel(view);
    EXPECT_TRUE(link->cancelled);
    EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "Cancelling");
    EXPECT_FALSE(view.Ended()) << "cancel does not end the dialog itself";
    link->busy = false;
    link->result = LINK_CANCELLED;
    s.OnSessionDone();
    EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
    EXPECT_EQ(LinkMessages(), std::vector<int>{LINK_CANCELLED});
}

// Once Abort is pressed, the request that runs ends (cancelled, or by itself when the link
// cannot cancel it) and only the hang-up of the line follows: no next session step, no second
// part of a wake-up call. The message is the cancel's, whatever ended the request.
TEST_F(CommsEngine, AfterAbortOnlyTheHangUpFollows) {
    struct Case {
        const char* name;
        CommsSetup setup;
        std::string running;  // the request that runs when Abort is pressed
        bool accepted;        // whether the link takes the cancel
        int endsWith;         // the result that request ends with
        std::vector<std::string> after;
    };
    const std::vector<std::string> modemEnd{"escape", "hangup", "reset", "write ATZ", "close"};
    const Case cases[] = {
        {"session step takes the cancel", Conn(5), "S40", true, LINK_CANCELLED, modemEnd},
        {"session step runs on and ends well", Conn(5), "S40", false, LINK_OK, modemEnd},
        {"session step runs on to its time-out", Conn(5), "S40", false, LINK_TIMEOUT, modemEnd},
        {"wake-up call", Conn(0, 1, "777"), "dial 777 prefix  wait 0", true, LINK_CANCELLED, modemEnd},
        {"hang-up after the wake-up call", Conn(0, 1, "777"), "hangup", true, LINK_CANCELLED, modemEnd},
        {"packet network call",
         Conn(2),
         "padcall 555 0",
         false,
         LINK_OK,
         {"line 9600 cr code 1", "padrecall", "padclear", "close"}},
        {"cable", Conn(1), "S40", false, LINK_OK, {"close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.endings.clear();
        ui.Clear();
        Start(c.setup, {40, 41});
        link->refuseCancel = !c.accepted;
        while (link->calls.back() != c.running) {
            ASSERT_FALSE(view.Ended()) << "the exchange ended before " << c.running;
            link->busy = false;
            dlg->OnSessionDone();
        }
        dlg->OnCancel(view);
        dlg->OnCancel(view);  // pressed twice: asked once
        EXPECT_EQ(link->cancelsAsked, 1);
        const std::size_t at = link->calls.size();
        link->busy = false;
        link->result = c.endsWith;
        dlg->OnSessionDone();
        link->result = LINK_OK;
        RunToEnd();
        EXPECT_EQ(std::vector<std::string>(link->calls.begin() + static_cast<std::ptrdiff_t>(at),
                                           link->calls.end()),
                  c.after);
        EXPECT_EQ(view.Ended(), CCommsDlg::kIdCancel);
        EXPECT_EQ(LinkMessages(), std::vector<int>{LINK_CANCELLED});
    }
}

TEST_F(CommsEngine, CancelWithNoRequestRunningOnlySaysSo) {
    ScriptedSession& s = Start(Conn(1), {40});
    RunToEnd();
    ASSERT_EQ(view.Ended(), CCommsDlg::kIdOk);
    s.OnCancel(view);
    EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "Nothing to cancel");
    EXPECT_EQ(view.endings, std::vector<int>{CCommsDlg::kIdOk});
    EXPECT_FALSE(link->cancelled);
}

TEST_F(CommsEngine, CancelBeforeTheSessionStartedDoesNothing) {
    ScriptedSession s(Conn(1), {40});
    auto owned = std::make_unique<FakeLink>();
    FakeLink* l = owned.get();
    s.AttachLink(std::move(owned), view);
    s.OnCancel(view);
    EXPECT_TRUE(l->calls.empty());
    EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "");
}

// ---- Port ----

TEST_F(CommsEngine, PortOpenFailureEndsBeforeAnyStep) {
    dlg = std::make_unique<ScriptedSession>(Conn(0, 1, "777"), Codes{40});
    auto owned = std::make_unique<FakeLink>();
    link = owned.get();
    link->openAnswer = -5;
    dlg->AttachLink(std::move(owned), view);
    EXPECT_EQ(dlg->StartSession(), -1);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, "word " + std::to_string(PortOpenErrorWord(-5)));
    EXPECT_EQ(view.endings, std::vector<int>{CCommsDlg::kIdCancel});
    EXPECT_EQ(link->calls, std::vector<std::string>{"open 2 9600 cr"});
}

TEST_F(CommsEngine, ModemResetGoesOutBeforeThePortCloses) {
    struct Case {
        const char* name;
        CommsSetup setup;
        std::vector<std::string> last;
    };
    const Case cases[] = {
        {"modem", Conn(5), {"write ATZ", "close"}},
        {"telephone", Conn(0), {"write ATZ", "close"}},
        {"cable: no modem to reset", Conn(1), {"S40", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.endings.clear();
        Start(c.setup, {40});
        RunToEnd({{"S40", 1, LINK_TIMEOUT}});
        const std::vector<std::string> last(link->calls.end() - 2, link->calls.end());
        EXPECT_EQ(last, c.last);
    }
}

// ---- Waits and dialling ----

class CommsEngineConfigured : public CommsEngine {
protected:
    void SetUp() override {
        CommsEngine::SetUp();
        config = std::make_unique<CSuiteConfig>(ComPortSources{folder.Path().string(), "/nonexistent"});
        g_suiteConfig = config.get();
    }
    void TearDown() override {
        g_suiteConfig = nullptr;
        CommsEngine::TearDown();
    }
    SuiteConfigRecord& Record() { return config->GetRecord(); }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::unique_ptr<CSuiteConfig> config;
};

TEST_F(CommsEngineConfigured, WaitAfterTheWakeUpCallCountsFromTheDial) {
    struct Case {
        int waitStep, carrierWait, elapsed, expectedMs;
    };
    const Case cases[] = {
        {60, 40, 10, 50000},   // the rest of the wait
        {60, 40, 50, 0},       // past the carrier wait: taken off twice
        {30, 20, 45, -40000},  // nothing left (the link waits 1 ms)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        Record().SetI32(SuiteConfigRecord::waitStepSeconds, c.waitStep);
        Record().SetI32(SuiteConfigRecord::carrierWaitSeconds, c.carrierWait);
        Start(Conn(0, 1, "777"), {40});
        std::string wait;
        for (int guard = 0; guard < 50 && wait.empty(); ++guard) {
            const bool wake = link->calls.back().rfind("dial 777", 0) == 0;
            if (wake) clock.Advance(c.elapsed * 1000);
            link->busy = false;
            dlg->OnSessionDone();
            if (link->calls.back().rfind("wait ", 0) == 0) wait = link->calls.back();
        }
        EXPECT_EQ(wait, "wait " + std::to_string(c.expectedMs));
    }
}

TEST_F(CommsEngineConfigured, DialTakesPrefixCarrierWaitAndSettleFromTheSetup) {
    Record().SetText(SuiteConfigRecord::dialingPrefix, "9,");
    Record().SetI32(SuiteConfigRecord::carrierWaitSeconds, 40);
    Record().SetI32(SuiteConfigRecord::carrierWaitSecondsKind17, 55);
    Record().SetU8(SuiteConfigRecord::modems.At(2, ModemDefinition::addLinePrefix, 1), 1);
    struct Case {
        const char* name;
        CommsSetup setup;
        std::uint8_t loggerType;
        std::string dial;
    };
    const Case cases[] = {
        {"telephone", Conn(0), 1, "dial 555 prefix 9, line wait 40"},
        {"modem link: its own carrier wait", Conn(5), 1, "dial 555 prefix 9, line wait 55"},
        {"a logger type that settles", Conn(0), 51, "dial 555 prefix 9, line wait 40 settle"},
        {"wake-up call mode settles", Conn(0, 1, "777"), 1, "dial 555 prefix 9, line wait 40 settle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommsSetup setup = c.setup;
        setup.loggerType = c.loggerType;
        Start(setup, {40});
        for (int guard = 0; guard < 50 && link->calls.back().rfind("dial 555", 0) != 0; ++guard) {
            link->busy = false;
            dlg->OnSessionDone();
        }
        EXPECT_EQ(link->calls.back(), c.dial);
        EXPECT_EQ(view.GetText(CCommsDlg::kStatus), "Dialling : 555");
    }
}

// The generic steps of the wake-up call and of the page, each with what it asks of the link
// (line settings and the request, in order), its status text and the speed on the port line:
// the paging service is dialled at the pager's own speed and character format, the line goes
// back to the session's speed after the page with a DTR pulse for type 55 only, and the waits
// after the wake-up call and after the page count from their own dial with their own carrier
// waits.
TEST_F(CommsEngineConfigured, WakeUpAndPagingStepsTakeTheirParametersFromTheSetup) {
    Record().SetText(SuiteConfigRecord::dialingPrefix, "9,");
    Record().SetU8(SuiteConfigRecord::modems.At(2, ModemDefinition::addLinePrefix, 1), 1);
    Record().SetI32(SuiteConfigRecord::carrierWaitSeconds, 40);
    Record().SetI32(SuiteConfigRecord::waitStepSeconds, 60);
    Record().SetText(SuiteConfigRecord::pagerNumber, "0800999");
    Record().SetU8(SuiteConfigRecord::pagerBaudCode, 2);    // 2400
    Record().SetU8(SuiteConfigRecord::pagerCharFormat, 1);  // even parity, 7 bits
    Record().SetText(SuiteConfigRecord::pagerInitStrings.Row(2), "&F1");
    Record().SetI32(SuiteConfigRecord::pagerCarrierWaitSeconds, 30);
    Record().SetI32(SuiteConfigRecord::pagerWaitSeconds, 90);
    words.SetWord("Type", 4, FindLoggerTypeRow(1).nameWord);
    words.SetWord("Type", 4, FindLoggerTypeRow(55).nameWord);
    struct Case {
        const char* legend;
        std::uint8_t dialMode;
        std::uint8_t loggerType;
        int secondsAfterDial;  // from the end of the dial before the step to the step
        std::vector<std::string> calls;
        std::string status;
        int portLineBaud;
    };
    const Case cases[] = {
        {"wake-up: modem set-up", 1, 1, 0, {"carrier 40"}, "word 467", 9600},
        {"wake-up: the wake number",
         1,
         1,
         0,
         {"dial 777 prefix 9, pulse line wait 40"},
         "word 469 : 777",
         9600},
        {"wait after the wake-up call", 1, 1, 25, {"wait 35000"}, "word 470", 9600},
        {"wait after the wake-up call past the carrier wait", 1, 1, 45, {"wait 10000"}, "word 470", 9600},
        {"page: the pager's modem set-up", 2, 1, 0, {"at &F1"}, "word 467", 9600},
        {"page: the paging service at the pager's speed",
         2,
         1,
         0,
         {"line 2400 code 1", "dial 0800999 prefix 9, pulse line wait 30"},
         "word 471 : 0800999",
         2400},
        {"page: the page", 2, 1, 0, {"page 3"}, "word 472", 2400},
        {"wait after the page", 2, 1, 20, {"line 9600 cr code 0", "wait 70000"}, "word 473", 9600},
        {"wait after the page past the pager's carrier wait",
         2,
         1,
         50,
         {"line 9600 cr code 0", "wait 20000"},
         "word 473",
         9600},
        {"wait after the page to a type 55 logger: a DTR pulse",
         2,
         55,
         20,
         {"line 9600 cr code 0 dtr", "wait 70000"},
         "word 473",
         9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CommsSetup setup = Conn(0, c.dialMode, c.dialMode == 2 ? "12345" : "777");
        setup.loggerType = c.loggerType;
        setup.pulseDial = 1;
        setup.crMode = 1;
        Start(setup, {40});
        // The requests end one after the other until the step's own request starts; the time
        // passes after the dial that the step's wait counts from.
        const std::string& request = c.calls.back();
        const std::string requestKind = request.substr(0, request.find(' '));
        std::vector<std::string> stepCalls;
        for (int guard = 0; guard < 50; ++guard) {
            const std::string last = link->calls.back();
            if (last.rfind(requestKind, 0) == 0 && (requestKind != "dial" || last == request)) break;
            if (last.rfind("dial", 0) == 0) clock.Advance(c.secondsAfterDial * 1000);
            const std::size_t before = link->calls.size();
            link->busy = false;
            dlg->OnSessionDone();
            stepCalls.assign(link->calls.begin() + static_cast<long>(before), link->calls.end());
        }
        EXPECT_EQ(stepCalls, c.calls);
        EXPECT_EQ(view.GetText(CCommsDlg::kStatus), c.status);
        EXPECT_EQ(view.GetText(CCommsDlg::kPortLine),
                  "Comm 3 - " + std::to_string(c.portLineBaud) + " (Type)");
    }
}

// ---- Texts ----

TEST_F(CommsEngine, TimeRemainingText) {
    ScriptedSession& s = Start(Conn(1), {40});
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {-5, ""},
        {30, "30 sec"},
        {60, "60 sec"},
        {61, "1 min 1 sec"},
        {900, "15 min 0 sec"},
        {901, "15 min"},
        {3599, "59 min"},
    };
    for (auto [seconds, text] : cases) {
        s.SetTimeRemainingText(seconds);
        EXPECT_EQ(view.GetText(CCommsDlg::kTimeRemaining), text) << seconds;
    }
}

TEST_F(CommsEngine, TimeRemainingShownOnlyWhenItMovesEnough) {
    ScriptedSession& s = Start(Conn(1), {40, 41});
    const std::pair<int, const char*> steps[] = {
        {100, "1 min 40 sec"},
        {102, "1 min 40 sec"},
        {103, "1 min 43 sec"},
        {50, "50 sec"},
    };
    for (auto [seconds, text] : steps) {
        s.OnTimeRemaining(seconds);
        EXPECT_EQ(view.GetText(CCommsDlg::kTimeRemaining), text) << seconds;
    }
    // The end of a request clears it; the next request's first estimate shows, even one close
    // to the last shown.
    link->busy = false;
    s.OnSessionDone();
    EXPECT_EQ(view.GetText(CCommsDlg::kTimeRemaining), "");
    s.OnTimeRemaining(51);
    EXPECT_EQ(view.GetText(CCommsDlg::kTimeRemaining), "51 sec");
}

TEST_F(CommsEngine, PortLineNamesPortBaudAndLoggerType) {
    words.SetWord("Type one", 8, FindLoggerTypeRow(1).nameWord);
    ScriptedSession& s = Start(Conn(1), {40});
    EXPECT_EQ(view.GetText(CCommsDlg::kPortLine), "Comm 3 - 9600 (Type one)");
    s.OnBaudRateChanged(115200);
    EXPECT_EQ(view.GetText(CCommsDlg::kPortLine), "Comm 3 - 115200 (Type one)");
}

TEST(CommsTables, LoggerTypeChannelCountAndLinkKind) {
    const std::pair<int, int> counts[] = {{3, 7},  {50, 7}, {4, 1},  {71, 1}, {10, 16}, {62, 16},
                                          {12, 4}, {15, 4}, {84, 4}, {1, 2},  {255, 2}, {11, 2}};
    for (auto [type, count] : counts)
        EXPECT_EQ(LoggerTypeChannelCount(static_cast<std::uint8_t>(type)), count) << type;
    const std::pair<int, int> kinds[] = {{0, 0}, {1, 1}, {2, 8}, {3, 1}, {5, 17}, {7, 1}};
    for (auto [type, kind] : kinds)
        EXPECT_EQ(LinkKindOfConnection(static_cast<std::uint8_t>(type)), kind) << type;
}

}  // namespace
