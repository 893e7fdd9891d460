// Abort against a logger that has fallen silent, on the cable and through the modem: once the
// user has pressed it, no further request starts but the hang-up of the line (no next
// identification candidate, no second dial, no next step), the running request ends as soon
// as it may, and the message says the exchange was cancelled.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "exchange/virtual_exchange.h"

namespace {

using vx::LineSetup;
using vx::VirtualExchange;

// What the download asks for: the whole configuration and the report.
DownloadOptions AllOfIt() {
    DownloadOptions o;
    o.profiles = o.exceedances = o.occurrences = o.minMax = 1;
    return o;
}

struct AbortCase {
    const char* name;
    LineSetup line;
    bool identify;       // the flow's identification exchange (type unknown) instead of a download
    const char* marker;  // Abort is pressed `delayMs` after the `count`-th write of this text
    int count;
    int delayMs;
    const char* notAfter;             // no request that writes this may start after Abort
    std::vector<std::string> hangUp;  // what may still go out after Abort, in order
    int boundSeconds;                 // Abort to the dialog's end at most
};

void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << c.name;
}

// The modem's part of the line after an error: escape, hang up, reset, and the reset written
// as the port closes.
const std::vector<std::string> kModemHangUp = {"+++", "ATH0\r", "ATZ\r", "ATZ\r"};

// The reply time-outs of the running request bound the wait (a logger that acknowledges each
// block keeps the states going until the transfer stops, so a silent one is waited for); the
// modem's hang-up takes its guard times and three answers on top.
const AbortCase kCases[] = {
    {"CableIdentification",
     {false, 56, 9600, true, 500, 0, {"silence:1:0"}},
     true,
     "TOLBSC",
     1,
     1000,
     "TOL",
     {},
     4},
    {"CableMidDownload",
     {false, 56, 9600, true, 500, 0, {"silence:4:0"}},
     false,
     "TOLBSC",
     4,
     1000,
     "TOL",
     {},
     7},
    {"ModemDialling", {true, 60, 9600, false, 30000, 0, {}}, false, "ATDT", 1, 3000, "ATD", kModemHangUp, 12},
    {"ModemIdentification",
     {true, 60, 9600, true, 500, 0, {"silence:1:0"}},
     true,
     "TOLBSC",
     1,
     1000,
     "TOL",
     kModemHangUp,
     15},
    {"ModemMidDownload",
     {true, 60, 9600, true, 500, 0, {"silence:4:0"}},
     false,
     "TOLBSC",
     4,
     1000,
     "TOL",
     kModemHangUp,
     15},
};

// The modem commands and escapes in a stretch of what was written, in order.
std::vector<std::string> ModemCommands(const std::string& written) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < written.size();) {
        if (written.compare(i, 3, "+++") == 0) {
            out.push_back("+++");
            i += 3;
        } else if (written.compare(i, 2, "AT") == 0) {
            const std::size_t end = written.find('\r', i);
            out.push_back(written.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
            i = end == std::string::npos ? written.size() : end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

class ExchangeAbort : public ::testing::TestWithParam<AbortCase> {};

TEST_P(ExchangeAbort, NoRequestButTheHangUpStartsAndTheDialogSaysItWasCancelled) {
    const AbortCase& c = GetParam();
    VirtualExchange x(c.line);
    DownloadOptions options = AllOfIt();
    SessionRecord record = x.Session(c.identify ? kUnknownLoggerType : c.line.loggerType);
    if (c.identify) record.sessionMode = kSessionModeIdentifyOnly;
    CAlarmConfig model;
    model.ApplyLoggerType(record.loggerType, 0);

    std::int64_t markedAt = -1;
    x.Run(std::make_unique<CDownloadDlg>(&options, &record, &model), [&](const VirtualExchange& v) {
        if (markedAt < 0 && v.TimesWritten(c.marker) >= c.count) markedAt = v.NowMs();
        return markedAt >= 0 && v.NowMs() >= markedAt + c.delayMs;
    });

    ASSERT_TRUE(x.AbortAtMs()) << "the exchange ended before the moment to abort";
    ASSERT_TRUE(x.Ended()) << "the exchange never ended";
    const std::int64_t abortMs = *x.AbortAtMs();
    const double seconds = static_cast<double>(x.EndMs() - abortMs) / 1000.0;
    std::printf("abort: %-20s Abort at %7.1f s, dialog ended %5.1f s later\n", c.name,
                static_cast<double>(abortMs) / 1000.0, seconds);

    const std::string after = x.WrittenFrom(abortMs);
    EXPECT_EQ(after.find(c.notAfter), std::string::npos) << "a request started after Abort: " << after;
    EXPECT_EQ(ModemCommands(after), c.hangUp);
    EXPECT_LE(seconds, c.boundSeconds);
    EXPECT_EQ(x.Ended(), CCommsDlg::kIdCancel);
    ASSERT_EQ(x.Boxes().size(), 1u);
    EXPECT_EQ(x.Boxes()[0].text, "word " + std::to_string(LinkResultWord(LINK_CANCELLED)));
    EXPECT_FALSE(x.PortOpen());
}

INSTANTIATE_TEST_SUITE_P(SilentLogger, ExchangeAbort, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AbortCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
