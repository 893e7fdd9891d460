// Shared by the link's fuzz targets: an engine on a fake port whose peer delivers the fuzz
// input as line input, in pieces on successive ticks, inside a private scratch folder.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/support/sandbox.h"
#include "link/logger_connection.h"
#include "platform/clock.h"
#include "platform/serial_port_fake.h"
#include "platform/sleeper.h"

namespace linkfuzz {

class Host : public CBasicLinkHost, public CLoggerConnection {
public:
    Host(std::uint8_t linkKind, std::unique_ptr<vt::ISerialPort> port, vt::IClock* clock,
         vt::ISleeper* sleeper)
        : CLoggerConnection(linkKind, static_cast<ILinkHost&>(*this), std::move(port), clock, sleeper) {}
    void ResumeTicks() override { ticking = true; }
    void PauseTicks() override { ticking = false; }
    void SetTickInterval(int ms) override { interval = ms; }
    bool ticking = false;
    int interval = kTickMs;
};

struct Rig {
    Rig() {
        // Capture files go to a folder of this process's own, removed when the process ends.
        static vt_fuzz::Sandbox sandbox("linkfuzz");
        auto p = std::make_unique<vt::FakeSerialPort>(clock);
        port = p.get();
        link = std::make_unique<Host>(1, std::move(p), &clock, &sleeper);
        link->OpenPort(0, 115200, 0);
    }
    // Schedules the input: the first byte sets the piece length (1 to 64), pieces 100 ms apart
    // from `firstMs` on.
    void Schedule(std::span<const std::uint8_t> input, std::int64_t firstMs = 100) {
        if (input.empty()) return;
        const std::size_t piece = 1 + input[0] % 64;
        input = input.subspan(1);
        std::int64_t at = firstMs;
        for (std::size_t off = 0; off < input.size(); off += piece, at += 100) {
            port->Deliver(at, input.subspan(off, std::min(piece, input.size() - off)));
        }
    }
    void Run(int maxTicks = 5000) {
        for (int n = 0; link->ticking && n < maxTicks; ++n) {
            clock.Advance(link->interval);
            link->OnTick();
        }
    }
    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    vt::FakeSerialPort* port = nullptr;
    std::unique_ptr<Host> link;
};

inline LinkRequest Request(const LinkReplySpec& spec, int ackMode, int ackModeB) {
    LinkRequest r;
    r.command = "C";
    r.commandLength = 1;
    r.reply = &spec;
    r.ackMode = ackMode;
    r.ackModeB = ackModeB;
    r.timeoutSeconds = 1;
    return r;
}

}  // namespace linkfuzz
