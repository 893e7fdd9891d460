// Test host of the link engine: a fake clock, fake sleeper and fake port, a host that records
// what the engine asks of its window, a loop that delivers ticks, and a private working folder
// for the capture files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "link/logger_connection.h"
#include "link/logger_link.h"
#include "platform/clock.h"
#include "platform/serial_port_fake.h"
#include "platform/sleeper.h"
#include "support/scratch_folder.h"

namespace linktest {

// A host that records what the engine asks of it.
class FakeHost : public ILinkHost {
public:
    void StartTimer(int) override {}
    void StopTimer() override {}
    void ResumeTicks() override { ticking = true; }
    void PauseTicks() override { ticking = false; }
    void SetTickInterval(int ms) override {
        interval = ms;
        intervals.push_back(ms);
    }
    void BeginProgress(int units) override {
        range = units;
        pos = 0;
        begun.push_back(units);
    }
    void StepProgress(int colour) override {
        ++pos;
        colours.push_back(colour);
    }
    void ExtendProgress(int units) override { range += units; }
    int GetProgressPos() override { return pos; }
    int GetProgressRange() override { return range; }
    void ShowTimeRemaining(int seconds) override { remaining.push_back(seconds); }
    void OnBaudRateChanged(int baud) override { bauds.push_back(baud); }
    void PumpPendingMessages() override { ++pumps; }

    bool ticking = false;
    int interval = CLoggerLink::kTickMs;
    std::vector<int> intervals;
    int range = 0;
    int pos = 0;
    std::vector<int> begun;  // the segments of every bar begun, in order
    std::vector<int> colours;
    std::vector<int> remaining;
    std::vector<int> bauds;
    int pumps = 0;
};

// An engine together with its fake host (the host part is built first, so the engine can
// hold it), counting the sessions that end.
template <class Base>
class Hosted : public FakeHost, public Base {
public:
    template <class First, class... A>
    Hosted(First first, std::unique_ptr<vt::ISerialPort> port, A&&... a)
        : Base(first, static_cast<ILinkHost&>(*this), std::move(port), std::forward<A>(a)...) {}

    int OnSessionDone() override {
        ++sessionsDone;
        return Base::OnSessionDone();
    }

    int sessionsDone = 0;
};

using TestLink = Hosted<CLoggerConnection>;
using BareLink = Hosted<CLoggerLink>;

// A link of the given type on a fake port, opened as COM1 at 9600 baud.
template <class L = TestLink>
struct Rig {
    explicit Rig(int firstArg = 1, std::uint8_t crMode = 0) {
        auto p = std::make_unique<vt::FakeSerialPort>(clock);
        port = p.get();
        link = std::make_unique<L>(firstArg, std::move(p), &clock, &sleeper);
        EXPECT_EQ(link->OpenPort(0, 9600, crMode), 0);
        start = clock.MonotonicMillis();
    }
    // Delivers ticks until the request reports its end (the session closes) or `maxTicks`
    // have run; the number of ticks run.
    int Run(int maxTicks = 100000) {
        int n = 0;
        while (link->ticking && n < maxTicks) {
            clock.Advance(link->interval);
            link->OnTick();
            ++n;
        }
        return n;
    }
    // Write times relative to the rig's start.
    std::vector<std::int64_t> WriteTimes() const {
        std::vector<std::int64_t> t;
        for (const auto& w : port->Writes())
            for (std::size_t i = 0; i < w.bytes.size(); ++i) t.push_back(w.atMs - start);
        return t;
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    vt::FakeSerialPort* port = nullptr;
    std::unique_ptr<L> link;
    std::int64_t start = 0;
};

// A request that sends `command` and expects the reply `spec` describes.
inline LinkRequest CommandRequest(const LinkReplySpec& spec, const char* command = "C",
                                  int timeoutSeconds = 5) {
    LinkRequest r;
    r.command = command;
    r.commandLength = static_cast<std::int32_t>(std::char_traits<char>::length(command));
    r.reply = &spec;
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

// The "Z" write: the logger answers the command with "u", then takes the records one by one.
inline LinkReplySpec ZWriteSpec(const std::vector<std::uint8_t>& data) {
    LinkReplySpec spec;
    spec.kind = REPLY_TERMINATOR_THEN_HEX_SEND;
    spec.terminator = 'u';
    spec.data = data.data();
    spec.dataLength = static_cast<std::int32_t>(data.size());
    spec.appendEndRecord = 1;
    return spec;
}

inline std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> ReadFile(const std::string& name) {
    std::vector<std::uint8_t> all;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) all.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    return all;
}

}  // namespace linktest
