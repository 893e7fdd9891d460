// The real serial port on a pseudo-terminal pair: naming, exclusive use, raw settings, reads,
// writes against a full output queue.
#include "platform/serial_port_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "link_harness.h"
#include "suite/logger_type_table.h"
#include "support/pty_com1.h"

namespace linktest {
namespace {

using PortRig = vt_test::PtyAsCom1;

TEST(PosixSerialPort, ComNIsTheLinkInThePortsFolderElseTtyS) {
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    EXPECT_EQ(vt::SerialDevicePath(2), "/dev/ttyS2");
    std::filesystem::create_directory("ports");
    std::filesystem::create_symlink("/nonexistent/tty", "ports/com3");
    EXPECT_EQ(vt::SerialDevicePath(2), "ports/com3");
    vt::PosixSerialPort port;
    EXPECT_EQ(port.Open(2), vt::kPortNotFound);  // the link points nowhere
}

TEST(PosixSerialPort, OpensExclusivelyAndReleasesOnClose) {
    PortRig rig;
    vt::PosixSerialPort first, second;
    ASSERT_EQ(first.Open(0), vt::kPortOpened);
    EXPECT_EQ(first.DevicePath(), "ports/com1");
    EXPECT_EQ(second.Open(0), vt::kPortAccessDenied);
    EXPECT_EQ(first.Close(), 0);
    EXPECT_EQ(first.Close(), 0);
    EXPECT_EQ(second.Open(0), vt::kPortOpened);
}

// A device the user may not open for writing (a user outside the serial group) is "access
// denied", as a port held by another program is. A read-only kernel setting file stands for it:
// it refuses writing even to the superuser.
TEST(PosixSerialPort, DeviceWithoutWritePermissionIsAccessDenied) {
    const char* device = "/proc/sys/kernel/osrelease";
    const int probe = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    const int err = errno;
    if (probe >= 0) ::close(probe);
    if (probe >= 0 || err != EACCES) GTEST_SKIP() << device << " does not refuse writing with EACCES here";
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::filesystem::create_directory("ports");
    std::filesystem::create_symlink(device, "ports/com1");
    vt::PosixSerialPort port;
    EXPECT_EQ(port.Open(0), vt::kPortAccessDenied);
    EXPECT_FALSE(port.IsOpen());
}

TEST(PosixSerialPort, SomethingThatIsNotATerminalIsRefused) {
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::filesystem::create_directory("ports");
    std::fclose(std::fopen("ports/com1", "w"));
    vt::PosixSerialPort port;
    EXPECT_EQ(port.Open(0), vt::kPortOtherError);
    EXPECT_FALSE(port.IsOpen());
}

TEST(PosixSerialPort, LineSettingsAreFullyRawWithTheAskedFraming) {
    struct Case {
        vt::LineSettings line;
        tcflag_t size;
        bool parity;
        bool odd;
        speed_t speed;
    };
    for (const Case& c : std::vector<Case>{{{9600, vt::Parity::Even, 7}, CS7, true, false, B9600},
                                           {{19200, vt::Parity::Odd, 8}, CS8, true, true, B19200},
                                           {{115200, vt::Parity::None, 8}, CS8, false, false, B115200},
                                           {{256000, vt::Parity::None, 7}, CS7, false, false, B230400}}) {
        // Start from a cooked line with flow control and the opposite framing.
        termios t{};
        t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        t.c_cflag = CRTSCTS | CSTOPB | (c.size == CS7 ? CS8 : CS7) | (c.parity ? 0 : PARENB);
        vt::MakeRawLine(t, c.line);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.line.baud;
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity);  // parity is checked where it is sent
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(t.c_cflag & (CRTSCTS | CSTOPB), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
    }
}

TEST(PosixSerialPort, PseudoTerminalTakesTheRawLineAndDtr) {
    PortRig rig;
    vt::PosixSerialPort port;
    ASSERT_EQ(port.Open(0), 0);
    // A pseudo-terminal keeps no framing of its own; the raw flags read back.
    for (int baud : {9600, 256000}) EXPECT_EQ(port.Configure({baud, vt::Parity::Even, 7}), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(port.Fd(), &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(port.SetDtr(false), 0);  // no modem lines: not an error
    EXPECT_EQ(port.SetDtr(true), 0);
}

TEST(PosixSerialPort, BytesBothWaysUnchanged) {
    PortRig rig;
    vt::PosixSerialPort port;
    ASSERT_EQ(port.Open(0), 0);
    ASSERT_EQ(port.Configure({9600, vt::Parity::None, 8}), 0);
    std::uint8_t buf[64];
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);  // nothing there: an empty read, not an error
    const std::uint8_t sent[] = {'A', '\r', '\n', 0x00, 0x11, 0x13, 0x7F, 0xFF};
    ASSERT_EQ(write(rig.master, sent, sizeof sent), static_cast<ssize_t>(sizeof sent));
    int got = 0;
    for (int i = 0; i < 50 && got < static_cast<int>(sizeof sent); ++i)
        got += port.Read(buf + got, sizeof buf - got);
    ASSERT_EQ(got, static_cast<int>(sizeof sent));
    EXPECT_EQ(0, std::memcmp(buf, sent, sizeof sent));
    EXPECT_EQ(port.Write(sent, sizeof sent), static_cast<int>(sizeof sent));
    std::uint8_t back[64];
    ssize_t n = 0;
    for (int i = 0; i < 50 && n <= 0; ++i) {
        n = read(rig.master, back, sizeof back);
        if (n <= 0) usleep(1000);
    }
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof sent));
    EXPECT_EQ(0, std::memcmp(back, sent, sizeof sent));
}

// A driver that reads back other rates than a pseudo-terminal, which takes every rate as it is
// set: `Map` turns the rate set into what the driver reads back, or answers false when the
// driver cannot tell.
class ScriptedDriver final : public vt::ILineRateReadBack {
public:
    using Map = std::function<bool(unsigned set, vt::LineRates* back)>;
    explicit ScriptedDriver(Map map) : map_(std::move(map)) {}
    bool ReadRates(int fd, vt::LineRates* rates) override {
        vt::LineRates set;
        return ILineRateReadBack::ReadRates(fd, &set) && map_(set.output, rates);
    }

private:
    Map map_;
};

// A driver that runs the line at `kept` instead of the rate set (0: at the rate set; negative:
// it cannot tell).
ScriptedDriver::Map Kept(long kept) {
    return [kept](unsigned set, vt::LineRates* back) {
        if (kept < 0) return false;
        back->input = back->output = kept > 0 ? static_cast<unsigned>(kept) : set;
        return true;
    };
}

// A port that does not run at the rate asked for refuses the settings, and the link's port open
// answers so (the port is then reported as refusing its settings); the rate is announced only
// once the port runs at it. A pseudo-terminal takes every rate: the driver's read-back is put in.
TEST(PosixSerialPort, ARateThePortDoesNotReadBackRefusesTheSettings) {
    struct Case {
        const char* legend;
        int baud;
        long readBack;
        int opened;
    };
    const Case cases[] = {
        {"a rate of the codes, read back as set", 9600, 0, vt::kPortOpened},
        {"a rate without a code, read back as set", 14400, 0, vt::kPortOpened},
        {"a rate of the codes that the driver keeps at another", 9600, 38400, vt::kPortRefusedSettings},
        {"a rate without a code that the driver's clock divides to a little off", 14400, 14406,
         vt::kPortOpened},
        {"a rate the driver cannot read back", 19200, -1, vt::kPortRefusedSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        PortRig rig;
        ScriptedDriver driver(Kept(c.readBack));
        vt::FakeClock clock;
        vt::FakeSleeper sleeper(&clock);
        BareLink link(1, std::make_unique<vt::PosixSerialPort>(driver), &clock, &sleeper);
        EXPECT_EQ(link.OpenPort(0, c.baud, false), c.opened);
        EXPECT_EQ(link.bauds, c.opened == vt::kPortOpened ? std::vector<int>{c.baud} : std::vector<int>{});
        link.ClosePort();
    }
}

// What USB adapters read back for each rate the program offers. Both families below divide a
// 48 MHz clock and report the rate the divisor gives, whole baud:
// - the cp210x driver (CP2104, CP2105, CP2102N): 48 MHz / (2 x prescale x div), prescale 4 up to
//   365 baud and 1 above, div the nearest whole number for the rate asked;
// - FTDI's chips: a 3 MHz base clock divided by n + k/8 (a whole n and eighths k), that is
//   24 MHz / (8n + k) with 8n + k the nearest whole number to 24 MHz / rate.
// The two come to the same rates here; every one lies within 0.2 % of the rate asked.
constexpr unsigned Cp210xRate(unsigned asked) {
    const unsigned prescale = asked <= 365 ? 4 : 1;
    const unsigned clock = 48'000'000 / (2 * prescale);
    const unsigned div = (clock + asked / 2) / asked;
    return clock / div;
}
constexpr unsigned FtdiRate(unsigned asked) {
    const unsigned eighths = (24'000'000 + asked / 2) / asked;
    return 24'000'000 / eighths;
}
struct AdapterRates {
    unsigned asked;
    unsigned cp210x;
    unsigned ftdi;
};
constexpr AdapterRates kAdapterRates[] = {
    {300, 300, 300},          {1200, 1200, 1200},       {2400, 2400, 2400},    {4800, 4800, 4800},
    {9600, 9600, 9600},       {19200, 19200, 19200},    {38400, 38400, 38400}, {57600, 57553, 57553},
    {115200, 115384, 115384}, {230400, 230769, 230769},
};
constexpr bool AdapterRatesFollowTheDivisors() {
    for (const AdapterRates& r : kAdapterRates)
        if (r.cp210x != Cp210xRate(r.asked) || r.ftdi != FtdiRate(r.asked)) return false;
    return true;
}
static_assert(AdapterRatesFollowTheDivisors());

const AdapterRates& AdapterRatesFor(unsigned asked) {
    for (const AdapterRates& r : kAdapterRates)
        if (r.asked == asked) return r;
    ADD_FAILURE() << "no adapter rates for " << asked;
    return kAdapterRates[0];
}

// A port opens at every rate the program offers when its driver reads back the rate it really
// runs at, within what a serial line tolerates; it refuses the settings when the driver runs
// the line at another rate, in either direction, or cannot tell. The read-backs are those of
// real drivers, through the port's injectable read-back.
TEST(PosixSerialPort, EveryOfferedRateOpensAtTheRateItsDriverServes) {
    constexpr int kAll = -1;
    constexpr int kNone = 0;
    struct Driver {
        const char* legend;
        ScriptedDriver::Map readBack;
        int opensAt;  // kAll, kNone or the one rate that opens
    };
    const auto both = [](unsigned rate, vt::LineRates* back) {
        back->input = back->output = rate;
        return true;
    };
    const Driver drivers[] = {
        {"reads back the rate set", Kept(0), kAll},
        {"cp210x: the rate its clock divides to",
         [&](unsigned set, vt::LineRates* back) { return both(AdapterRatesFor(set).cp210x, back); }, kAll},
        {"FTDI: the rate its clock divides to",
         [&](unsigned set, vt::LineRates* back) { return both(AdapterRatesFor(set).ftdi, back); }, kAll},
        {"1.9 % fast", [&](unsigned set, vt::LineRates* back) { return both(set + set * 19 / 1000, back); },
         kAll},
        {"3 % slow: another rate",
         [&](unsigned set, vt::LineRates* back) { return both(set - set * 3 / 100, back); }, kNone},
        {"keeps 38400 whatever is set", Kept(38400), 38400},
        {"cannot tell its rate", Kept(-1), kNone},
        {"receives at 9600 whatever is set",
         [](unsigned set, vt::LineRates* back) {
             back->output = set;
             back->input = 9600;
             return true;
         },
         9600},
        {"sends at 9600 whatever is set",
         [](unsigned set, vt::LineRates* back) {
             back->output = 9600;
             back->input = set;
             return true;
         },
         9600},
    };
    std::vector<std::string> wrong;
    for (const Driver& d : drivers) {
        ScriptedDriver driver(d.readBack);
        for (int code = 0; code < kBaudCodeCount; ++code) {
            const int baud = BaudCodeToRate(code);
            PortRig rig;
            vt::FakeClock clock;
            vt::FakeSleeper sleeper(&clock);
            BareLink link(1, std::make_unique<vt::PosixSerialPort>(driver), &clock, &sleeper);
            const bool opens = d.opensAt == kAll || d.opensAt == baud;
            const int want = opens ? vt::kPortOpened : vt::kPortRefusedSettings;
            const int got = link.OpenPort(0, baud, false);
            if (got != want || link.bauds != (opens ? std::vector<int>{baud} : std::vector<int>{}))
                wrong.push_back(std::string(d.legend) + " at " + std::to_string(baud) + ": opened " +
                                std::to_string(got));
            link.ClosePort();
        }
    }
    std::string all;
    for (const std::string& w : wrong) all += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << std::size(drivers) * kBaudCodeCount
                               << " wrong:" << all;
}

// Writes blocks until the port takes no more (nobody reads the other end); the last write's result.
int FillOutputQueue(vt::PosixSerialPort& port) {
    const std::vector<std::uint8_t> block(4096, 'x');
    int last = 1;
    for (int rounds = 0; last > 0 && rounds < 1000; ++rounds) {
        last = port.Write(block.data(), static_cast<int>(block.size()));
    }
    return last;
}

// Reads the other end of the pseudo-terminal empty.
void DrainOtherEnd(int master) {
    std::vector<std::uint8_t> sink(65536);
    while (read(master, sink.data(), sink.size()) > 0) {
    }
}

TEST(PosixSerialPort, FullOutputQueueIsAZeroWriteNotAnError) {
    PortRig rig;
    vt::PosixSerialPort port;
    ASSERT_EQ(port.Open(0), 0);
    ASSERT_EQ(port.Configure({9600, vt::Parity::None, 8}), 0);
    EXPECT_EQ(FillOutputQueue(port), 0);  // nobody reads the other end
    // Once the other end reads, the port takes bytes again.
    DrainOtherEnd(rig.master);
    const std::uint8_t bytes[16] = {};
    EXPECT_GT(port.Write(bytes, 16), 0);
}

// A write that finds the output queue full waits for the port to take bytes: when the other end
// starts reading meanwhile, the write goes through instead of counting as a zero write.
TEST(PosixSerialPort, WriteToAFullQueueWaitsForThePortToTakeBytes) {
    PortRig rig;
    vt::PosixSerialPort port;
    ASSERT_EQ(port.Open(0), 0);
    ASSERT_EQ(port.Configure({9600, vt::Parity::None, 8}), 0);
    ASSERT_EQ(FillOutputQueue(port), 0);
    const int master = rig.master;
    // The reader starts well inside the write's wait for the port.
    // It keeps reading until the write has returned: the room it makes reaches the port's side
    // of the line a little later, after one pass may already have found nothing more to read.
    std::atomic<bool> writeDone{false};
    std::thread reader([master, &writeDone] {
        std::this_thread::sleep_for(std::chrono::milliseconds(vt::PosixSerialPort::kWriteWaitMs / 5));
        while (!writeDone) {
            DrainOtherEnd(master);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::uint8_t bytes[16] = {};
    const int written = port.Write(bytes, 16);
    writeDone = true;
    reader.join();
    EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace linktest
