// Timing of two exchanges of the link engine over a pseudo-terminal against the simulated
// logger, which paces its output at the baud rate's byte time: a 1662-byte memory read in
// four parts and an ASCII telephone-block read acknowledged record by record, at 115200 and
// 9600 baud. For each it prints the wall time against the waits the protocol prescribes plus
// the bytes' time on the wire, and the process's CPU time against its wall time (the engine's
// waits sleep; they must not spin).
//
// usage: link_timing_bench [path of loggersim]   (default: ../tools/loggersim beside this program)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "e2e/exchange_fixture.h"

namespace {

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The waits a request's own pacing prescribes: its pre-delay and the pause before each command
// byte (in CR mode the last character and the CR go out together, after one pause).
int PacedWaitMs(const LinkRequest& r, bool crMode) {
    const bool endsCr = r.commandLength > 0 && r.command[r.commandLength - 1] == '\r';
    const int length = r.commandLength + (crMode && !endsCr ? 1 : 0);
    int total = r.preDelayMs >= 1 ? r.preDelayMs : 0;
    int delay = r.byteDelayMs;
    for (int pos = 0; pos < length;) {
        total += delay > 0 ? delay : 0;
        if (pos == r.delaySwitchCount) delay = r.laterByteDelayMs;
        pos += crMode && length - pos == 2 ? 2 : 1;
    }
    return total;
}

// The first part of a memory read paces its four line feeds and the command byte at 50 ms;
// later parts go out unpaced and without a pre-delay.
constexpr int kMemoryReadPacedMs = 5 * 50;

struct Figures {
    int result = -1;
    double wallMs = 0, cpuMs = 0, waitMs = 0, wireMs = 0;
    std::int64_t bytes = 0;
    int ticks = 0;
    std::int64_t longestTickMs = 0;
};

template <typename Start>
Figures Measure(e2e::Exchange& ex, int baud, double waitMs, Start start) {
    Figures f;
    e2e::LinkHost& link = ex.Link();
    const std::int64_t bytes0 = link.Counter().written + link.Counter().read;
    const int ticks0 = link.Ticks();
    link.Arm();
    link.ResetLongestTick();
    const double cpu0 = CpuMs(), t0 = NowMs();
    f.result = ex.Finish(start(), 60000);
    f.wallMs = NowMs() - t0;
    f.cpuMs = CpuMs() - cpu0;
    f.bytes = link.Counter().written + link.Counter().read - bytes0;
    f.ticks = link.Ticks() - ticks0;
    f.longestTickMs = link.LongestTickMs();
    f.waitMs = waitMs;
    f.wireMs = static_cast<double>(f.bytes) * 10.0 * 1000.0 / baud;
    return f;
}

void Print(const char* what, int baud, const Figures& f) {
    const double due = f.waitMs + f.wireMs;
    std::printf(
        "%-26s %6d  result %2d  wall %7.0f ms  waits %5.0f + wire %6.1f ms (%5lld bytes)  ratio %.2f"
        "  cpu %5.1f ms = %.2f%% of wall  ticks %d (longest %lld ms)\n",
        what, baud, f.result, f.wallMs, f.waitMs, f.wireMs, static_cast<long long>(f.bytes),
        due > 0 ? f.wallMs / due : 0.0, f.cpuMs, f.wallMs > 0 ? 100.0 * f.cpuMs / f.wallMs : 0.0, f.ticks,
        static_cast<long long>(f.longestTickMs));
}

}  // namespace

int main(int argc, char** argv) {
    std::string sim = argc > 1 ? argv[1] : "";
    if (sim.empty()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        sim = (self.parent_path() / ".." / "tools" / "loggersim").lexically_normal().string();
    }
    if (access(sim.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "link_timing_bench: no simulator at %s\n", sim.c_str());
        return 1;
    }
    e2e::SimExecutable() = sim;
    constexpr int kTimeout = 5;  // the direct cable's reply time-out
    for (int baud : {115200, 9600}) {
        {
            e2e::Exchange ex({"--type", "14"}, 1, kTimeout, baud);
            if (!ex.Ready()) return 1;
            const Figures f =
                Measure(ex, baud, kMemoryReadPacedMs, [&] { return ex.Link().RequestStatusArea(14); });
            Print("memory read 1662 bytes", baud, f);
        }
        {
            e2e::Exchange ex({"--type", "1"}, 1, kTimeout, baud);
            if (!ex.Ready()) return 1;
            e2e::Request r = e2e::AsciiRead('T', kTimeout);  // 1500 ms, then 250 ms a character
            const LinkRequest& req = r.Get();
            const Figures f = Measure(ex, baud, PacedWaitMs(req, true),
                                      [&] { return ex.Link().StartRequest(req) >= 0 ? 0 : -1; });
            Print("ASCII telephone block", baud, f);
        }
    }
    return 0;
}
