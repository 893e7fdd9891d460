// The progress an exchange shows, second by second, for downloads and uploads of the demo
// suite's loggers (the cable logger, the one behind the modem, an ASCII logger with its long
// profile reads): the bar moves in every part of the exchange and never stands empty for long,
// and every transfer long enough for it shows the time it has left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/upload_dialog.h"
#include "exchange/virtual_exchange.h"
#include "suite/word_table.h"

namespace {

using vx::LineSetup;
using vx::Sample;
using vx::VirtualExchange;

struct ProgressCase {
    const char* name;
    bool modem;
    int type;
    bool upload;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

const ProgressCase kCases[] = {
    {"CableLoggerDownload", false, 56, false}, {"ModemLoggerDownload", true, 60, false},
    {"CableLoggerUpload", false, 56, true},    {"ModemLoggerUpload", true, 60, true},
    {"AsciiLoggerDownload", false, 1, false},  {"RadioSiteLoggerDownload", false, 3, false},
};

// The seconds a time-remaining text stands for ("7 sec", "1 min 5 sec", "16 min", with the
// words of the word table); -1 for none.
int SecondsOf(const std::string& text) {
    if (text.empty()) return -1;
    const std::string minutes = g_wordTable->GetWordString(194), seconds = g_wordTable->GetWordString(193);
    int total = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t used = 0;
        const int n = std::stoi(text.substr(at), &used);
        at += used + 1;
        const bool isMinutes = text.compare(at, minutes.size(), minutes) == 0;
        total += isMinutes ? 60 * n : n;
        at += (isMinutes ? minutes : seconds).size() + 1;
    }
    return total;
}

// A stretch of ticks under one status text with the bar neither reset nor showing a wait.
struct Transfer {
    std::int64_t fromMs;
    std::int64_t toMs;
    bool timeShown;
};

std::vector<Transfer> Transfers(const std::vector<Sample>& samples) {
    std::vector<Transfer> out;
    const Sample* previous = nullptr;
    for (const Sample& s : samples) {
        const bool continues = previous && previous->status == s.status && s.barDone >= previous->barDone &&
                               !s.waitShown && !previous->waitShown;
        if (!continues && !s.waitShown) out.push_back({s.atMs, s.atMs, false});
        if (!s.waitShown && !out.empty()) {
            out.back().toMs = s.atMs;
            out.back().timeShown |= !s.timeText.empty();
        }
        previous = &s;
    }
    return out;
}

class ExchangeProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ExchangeProgress, TheBarMovesAndLongTransfersShowTheirTimeLeft) {
    const ProgressCase& c = GetParam();
    LineSetup line;
    line.modem = c.modem;
    line.loggerType = c.type;
    SessionRecord record;
    CAlarmConfig model;
    DownloadOptions options;
    options.profiles = options.exceedances = options.occurrences = options.minMax = 1;
    if (c.upload) {
        // What an upload sends: the logger's own configuration, downloaded first.
        VirtualExchange download(line);
        record = download.Session(c.type);
        model.ApplyLoggerType(record.loggerType, 0);
        download.Run(std::make_unique<CDownloadDlg>(&options, &record, &model));
        ASSERT_EQ(download.Ended(), CCommsDlg::kIdOk);
    }
    VirtualExchange x(line);
    UploadOptions uploadOptions;
    uploadOptions.profiles = 1;
    if (c.upload) {
        x.Run(std::make_unique<CUploadDlg>(&uploadOptions, &record, &model));
    } else {
        record = x.Session(c.type);
        model.ApplyLoggerType(record.loggerType, 0);
        x.Run(std::make_unique<CDownloadDlg>(&options, &record, &model));
    }
    ASSERT_EQ(x.Ended(), CCommsDlg::kIdOk);

    // The bar stands empty only between one part and the next.
    const auto& samples = x.Samples();
    std::int64_t emptySince = -1, longestEmptyMs = 0;
    for (const Sample& s : samples) {
        if (s.barDone > 0) {
            emptySince = -1;
        } else if (emptySince < 0) {
            emptySince = s.atMs;
        } else {
            longestEmptyMs = std::max(longestEmptyMs, s.atMs - emptySince);
        }
    }
    EXPECT_LE(longestEmptyMs, 300) << "the bar stood empty";

    // Every part of the exchange moves its bar, and every transfer that lasts long enough for
    // an estimate (its reply or data a few seconds on the line) shows the time it has left.
    int longTransfers = 0;
    for (const Transfer& t : Transfers(samples)) {
        const auto first =
            std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.atMs == t.fromMs; });
        const auto last =
            std::find_if(first, samples.end(), [&](const Sample& s) { return s.atMs == t.toMs; });
        EXPECT_TRUE(last->barDone > first->barDone || first->barDone == first->barCount)
            << "the bar stood still in the part from " << t.fromMs << " ms (" << first->status << ")";
        if (t.toMs - t.fromMs < 6000) continue;
        ++longTransfers;
        EXPECT_TRUE(t.timeShown) << "no time left shown in the transfer from " << t.fromMs << " ms to "
                                 << t.toMs << " ms (" << first->status << ")";
        // A long read shows its time left for most of its length, and the time it shows is the
        // time it still takes (within the steps of the estimate and of its display).
        int withTime = 0, all = 0;
        for (auto s = first; s != last + 1; ++s) {
            ++all;
            const int shown = SecondsOf(s->timeText);
            if (shown < 0) continue;
            ++withTime;
            EXPECT_NEAR(shown, (t.toMs - s->atMs) / 1000.0, 4)
                << "time left shown at " << s->atMs << " ms in the transfer to " << t.toMs << " ms ("
                << first->status << ")";
        }
        EXPECT_GT(withTime * 2, all) << "the time left showed in " << withTime << " of " << all
                                     << " ticks of the transfer from " << t.fromMs << " ms (" << first->status
                                     << ")";
    }
    // What the reply of the ASCII loggers' profiles takes.
    if (c.type == 1 || c.type == 3) {
        EXPECT_GT(longTransfers, 0);
    }
    EXPECT_EQ(samples.back().timeText, "") << "the last request's estimate was left standing";
}

INSTANTIATE_TEST_SUITE_P(DemoLoggers, ExchangeProgress, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
