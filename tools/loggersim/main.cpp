// loggersim: a simulated data logger (or several behind a modem) on a pseudo-terminal.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fault_plan.h"
#include "logger_image.h"
#include "logger_sim.h"
#include "modem_front.h"
#include "pad_network.h"
#include "pager_service.h"
#include "pty_line.h"

namespace {

// The text is a printf format whose single %s takes the fault lines that Usage builds from
// kFaultNames, so any other percent sign added to it must be written as two.
constexpr const char* kUsage = R"(usage: loggersim [options]

Serves one or more simulated data loggers on a new pseudo-terminal. The first line printed
on stdout is the terminal's path; the program runs until it is interrupted (SIGINT, SIGTERM).

Options:
  --link PATH        also make PATH a symbolic link to the terminal (e.g. ports/com1);
                     an existing symbolic link is replaced, the link is removed at exit
  --type N           logger type of the built-in logger (default 56)
  --image FILE       load a logger from an image file instead; repeat for several loggers
  --number DIGITS    phone number of the built-in logger (for --modem; default: any)
  --zone ID          zone id of the site the built-in logger stands for (default 0090)
  --location ID      location id of that site (default 001); the logger's information block
                     (the setup area of types 14 and 15) holds the 8-character site id "_",
                     zone id, location id, padded with "_" (types 3 and 50 without the
                     leading "_"); types that hold a serial number instead keep the last two
                     digits of each id
  --modem            put a Hayes modem in front: AT commands, dial to connect, +++ to escape
  --dial-ms MS       time a dial takes before CONNECT (default 500)
  --report LINE      with --modem: a line the modem sends after a dial is answered and
                     before its CONNECT, as with carrier, protocol or compression reports on
                     ("45", "CARRIER 9600", "PROTOCOL: LAPM"); repeat for several, sent in order
  --pad              put a packet network's PAD in front: call an address, DLE to recall,
                     CLR to clear (the logger answers the address given by --number)
  --pager-number DIGITS
                     with --modem: the number of a paging service behind the modem
  --pager-log FILE   append each page the service accepts to FILE ("id<TAB>message")
  --baud N           pace the logger's output at this baud rate, 10 bits a byte (default
                     9600; 0 for no pacing)
  --line-baud N      the logger listens only at this speed: commands sent while the program's
                     port is set to another speed are lost (default: any speed)
  --ack-timeout MS   how long the logger waits for an acknowledgement or the next byte of a
                     frame before it sends again or gives up (default 3000)
  --block-size N     data bytes per binary block (default 128; above 255 uses long blocks)
  --no-ack           send ASCII replies without waiting for ACK after each record
  --firmware-variant N
                     types 14 and 15: the variant byte of the identity (default 5 for
                     type 14, 6 for type 15; another makes a firmware the program refuses)
  --write-reply FORM  types 14 and 15: the payload of a memory write's reply: "status" (one
                     status byte, the default), "empty" (none) or "read-form" (the status and
                     the address behind the data, as a read's reply ends)
  --fault NAME[:FIRST[:COUNT]]
                     script a fault: it fires on occurrence FIRST (default 1) of what it
                     counts, for COUNT occurrences (default 1; 0 = every one from FIRST on).
                     Repeat for several faults; a fault given more than once fires in each
                     of its windows. Faults and what they count:
%s  --slow-byte-ms MS  pause between the bytes of a frame under slow-bytes (default 300)
  --verbose          log each command recognised and each fault fired to stderr
  --help             this text

The logger answers: ASCII commands (".TOL10T", "TOL20R", ".TOL10Z" writes) with Intel HEX
records, acknowledged record by record with ACK/NAK (not the "40" and "50" sets, nor types
144-146); binary command frames ("....TOLBSC")
with SYN blocks, acknowledgement frames and "W" block writes; escaped memory frames (types 14
and 15: identity, reads of up to 500 bytes, writes); and the "AAAA" wake-up (types 14, 15,
49, 53, 66). The logger keeps the settings blocks of "Z" and "W" writes in its own tables
(alarm table, levels, telephone slots, comments, profiles) as its reads return them, and
memory writes in its memory, so a later download returns what was uploaded.

Image file: one item a line, '#' starts a comment, hex data as pairs (spaces allowed):
  type N                   first line: the logger type (built-in contents as for --type)
  number DIGITS            the number a modem dial must use to reach this logger
  channels N               channel count (default by type; sizes the level block)
  site ZONE LOCATION       the site id, placed as for --zone and --location
  info OFFSET HEX...       bytes of the information block at a hex offset
  block KEY HEX...         the data a read returns: T R C O A d, M1 P1 p1 (by channel),
                           Q1 (hourly profile of channel 1); "block C" of 16 bytes or
                           fewer makes a logger that keeps only a short comment
  mem ADDRESS HEX...       memory bytes at a hex address (types 14 and 15)
)";

// This is global because OnSignal, being a signal handler, can reach no local state. An empty path
// means there is no link to remove.
std::string g_linkPath;

// It uses unlink and _exit, which are async-signal-safe while std::exit is not. _exit skips stdio
// flushing and atexit handlers, and status 0 makes an interrupt count as the normal end of a run.
void OnSignal(int) {
    if (!g_linkPath.empty()) unlink(g_linkPath.c_str());
    _exit(0);
}

// With a null error it prints the help to stdout and returns 0. Otherwise it prints the help and
// then the error to stderr and returns 2. Each fault line pads the name to 14 columns under a
// 23-space indent so it lines up with the option text; snprintf cuts any line longer than 127
// characters.
int Usage(const char* error) {
    std::string faults;
    for (const sim::FaultName& f : sim::kFaultNames) {
        char line[128];
        std::snprintf(line, sizeof line, "                       %-14s %s\n", std::string(f.name).c_str(),
                      std::string(f.counts).c_str());
        faults += line;
    }
    std::fprintf(error ? stderr : stdout, kUsage, faults.c_str());
    if (error) std::fprintf(stderr, "\nloggersim: %s\n", error);
    return error ? 2 : 0;
}

// It accepts only a whole decimal string inside [lo, hi]. For example, "12x" and "" fail the end
// check, and "--type 300" fails because 300 > 255. An overflowing strtol returns LONG_MAX or
// LONG_MIN, which every range used here rejects.
bool ToInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A lineBaud of 0 means the logger listens at any speed, and a baud of 0 turns pacing off.
    int type = 56, baud = 9600, dialMs = 500, lineBaud = 0;
    bool modem = false, pad = false;
    std::string number, pagerNumber, pagerLog, zone = sim::LoggerImage::kDefaultZone,
                                               location = sim::LoggerImage::kDefaultLocation;
    std::vector<std::string> images, reports;
    sim::FaultPlan faults;
    sim::SimSettings settings;
    // Options are taken in order: a repeated --image, --report or --fault adds another entry,
    // while any other repeated option keeps its last value. The value lambda advances i past the
    // option's argument and returns null when argv has run out.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto intValue = [&](int lo, int hi, int& out) {
            const char* v = value();
            return v && ToInt(v, lo, hi, out);
        };
        // Help ends the run at once, even after other options have been read.
        if (a == "--help" || a == "-h") return Usage(nullptr);
        if (a == "--modem") {
            modem = true;
        } else if (a == "--pad") {
            pad = true;
        } else if (a == "--pager-number" || a == "--pager-log") {
            const char* v = value();
            if (!v) return Usage((a + " needs a value").c_str());
            (a == "--pager-number" ? pagerNumber : pagerLog) = v;
        } else if (a == "--no-ack") {
            settings.noAck = true;
        } else if (a == "--verbose") {
            // faults.verbose also drives the modem's own log lines, so one flag turns on every
            // trace.
            settings.verbose = faults.verbose = true;
        } else if (a == "--link") {
            const char* v = value();
            if (!v) return Usage("--link needs a path");
            g_linkPath = v;
        } else if (a == "--report") {
            const char* v = value();
            // An empty report line is refused, because the modem would send a blank result line in
            // its place.
            if (!v || !*v) return Usage("--report needs a line");
            reports.push_back(v);
        } else if (a == "--image") {
            const char* v = value();
            if (!v) return Usage("--image needs a file");
            images.push_back(v);
        } else if (a == "--number") {
            const char* v = value();
            if (!v) return Usage("--number needs digits");
            number = v;
        } else if (a == "--zone" || a == "--location") {
            const char* v = value();
            if (!v || !*v) return Usage((a + " needs an id").c_str());
            (a == "--zone" ? zone : location) = v;
        } else if (a == "--fault") {
            const char* v = value();
            // Add rejects an unknown name or a malformed FIRST or COUNT, and the whole run stops
            // with the usage text.
            if (!v || !faults.Add(v)) return Usage("--fault needs NAME[:FIRST[:COUNT]] with a known name");
        } else if (a == "--type") {
            if (!intValue(0, 255, type)) return Usage("--type needs 0-255");
        } else if (a == "--baud") {
            if (!intValue(0, 4'000'000, baud)) return Usage("--baud needs a rate");
        } else if (a == "--line-baud") {
            if (!intValue(0, 4'000'000, lineBaud)) return Usage("--line-baud needs a rate");
        } else if (a == "--dial-ms") {
            if (!intValue(0, 600'000, dialMs)) return Usage("--dial-ms needs milliseconds");
        } else if (a == "--ack-timeout") {
            // The lower bound is 1, so a zero wait for acknowledgements cannot be set.
            if (!intValue(1, 600'000, settings.ackTimeoutMs))
                return Usage("--ack-timeout needs milliseconds");
        } else if (a == "--block-size") {
            if (!intValue(1, 8192, settings.blockSize)) return Usage("--block-size needs 1-8192");
        } else if (a == "--firmware-variant") {
            if (!intValue(0, 255, settings.firmwareVariant)) return Usage("--firmware-variant needs 0-255");
        } else if (a == "--write-reply") {
            const char* v = value();
            // A missing value becomes the empty string, which falls through to the error branch
            // below.
            const std::string form = v ? v : "";
            if (form == "status")
                settings.memoryWriteReply = sim::MemoryWriteReply::kStatusByte;
            else if (form == "empty")
                settings.memoryWriteReply = sim::MemoryWriteReply::kEmpty;
            else if (form == "read-form")
                settings.memoryWriteReply = sim::MemoryWriteReply::kReadForm;
            else
                return Usage("--write-reply needs status, empty or read-form");
        } else if (a == "--slow-byte-ms") {
            if (!intValue(0, 60'000, faults.slowByteMs)) return Usage("--slow-byte-ms needs milliseconds");
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }

    // The first image that fails to load ends the run with status 2 and the loader's message.
    std::vector<sim::LoggerImage> loggers;
    for (const std::string& path : images) {
        sim::LoggerImage img;
        std::string error;
        if (!sim::LoggerImage::Load(path, img, &error)) return Usage(error.c_str());
        loggers.push_back(std::move(img));
    }
    // Only without images is the built-in logger made from --type, so --zone and --location have
    // no effect once any --image is given.
    if (loggers.empty()) {
        loggers.push_back(sim::LoggerImage::Defaults(type));
        loggers[0].SetSite(zone, location);
    }
    // Image loggers take their number from their own "number" line instead.
    if (!number.empty() && images.empty()) loggers[0].SetNumber(number);  // answers only this number

    sim::PtyLine line;
    std::string error;
    // SIGPIPE is ignored so that a write to a terminal whose other side has closed fails with an
    // error instead of killing the process.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    if (!line.Open(g_linkPath, &error)) {
        std::fprintf(stderr, "loggersim: %s\n", error.c_str());
        // With the path cleared, OnSignal removes nothing if a signal still arrives while the
        // program exits.
        g_linkPath.clear();
        return 1;
    }
    line.SetBaud(baud);
    line.SetListenBaud(lineBaud);
    // The path goes out first and is flushed at once: stdout to a pipe is fully buffered, so a
    // caller waiting for this first line would otherwise block.
    std::printf("%s\n", line.SlavePath().c_str());
    std::fflush(stdout);

    // active indexes the image the logger serves. paging is set by the last dial and routes the
    // call to the pager instead.
    std::size_t active = 0;
    bool paging = false;
    sim::LoggerSim logger(faults, settings);
    sim::PagerService pager(faults, pagerLog);
    // It picks the first logger whose number is empty (answers any dial) or equal to the dialled
    // digits, so order matters. With image A (no number) before image B (number 123), dialling 123
    // reaches A. A failed dial leaves active unchanged.
    auto reach = [&](const std::string& dialled) {
        for (std::size_t i = 0; i < loggers.size(); ++i) {
            if (loggers[i].Number().empty() || loggers[i].Number() == dialled) {
                active = i;
                return true;
            }
        }
        return false;
    };
    sim::ModemFront front(
        line, faults,
        [&](const std::string& dialled) {
            // The pager number is checked before any logger, so a logger sharing that number is
            // never reached by a dial. Any other dial clears paging.
            paging = !pagerNumber.empty() && dialled == pagerNumber;
            return paging || reach(dialled);
        },
        dialMs);
    front.SetReports(reports);
    // The PAD calls reach directly, so a PAD call never reaches the pager.
    sim::PadNetwork network(line, reach);
    // Each pass serves for at most about a second and then loops, so an escape, a hang-up or a new
    // call is picked up on the next pass. The modem's command mode is checked before the PAD's.
    for (;;) {
        if (modem && !front.InDataMode()) {
            front.ServeCommandMode(1000);
            continue;
        }
        if (pad && !network.InDataMode()) {
            network.ServeCommandMode(1000);
            continue;
        }
        // All three ports share the SimPort interface, so the logger and the pager read and write
        // the same way whichever front carries the call.
        sim::SimPort& port = modem ? static_cast<sim::SimPort&>(front)
                             : pad ? static_cast<sim::SimPort&>(network)
                                   : line;
        // Paging is only possible behind the modem. Otherwise the logger answers as the image
        // chosen by the most recent successful reach.
        if (modem && paging)
            pager.Serve(port, 1000);
        else
            logger.Serve(port, loggers[active], 1000);
    }
}
