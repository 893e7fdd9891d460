// Downloads of the memory loggers (types 14 and 15) at 9600 baud from a logger that sends
// replies twice, sometimes losing one: a copy that comes late reaches the next part of the area
// being read. However the copies fall, the download ends with the logger's own data or in an
// error, never as success with the alarm area read a part behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "exchange/virtual_exchange.h"

namespace {

using vx::LineSetup;
using vx::VirtualExchange;

struct DownloadCase {
    const char* legend;
    bool modem;
    int type;
    std::vector<std::string> faults;
    int result;  // the dialog's end: right data (kIdOk) or the time-out error (kIdCancel)
};

// What came down: the information image with the four areas read, and the alarm entries made
// from them.
std::vector<std::uint8_t> Downloaded(CAlarmConfig& model) {
    std::vector<std::uint8_t> out(model.Image().block.begin(), model.Image().block.end());
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        const auto& bytes = model.GetAlarmEntry(i)->bytes;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

struct Download {
    int ended = -1;
    std::vector<std::string> boxes;
    std::vector<std::uint8_t> data;
};

// The soak's line: a modem that takes 2 s to dial and a carrier wait of 60 s.
Download RunDownload(bool modem, int type, const std::vector<std::string>& faults) {
    VirtualExchange x(LineSetup{modem, type, 9600, true, 2000, 60, faults});
    DownloadOptions options;
    options.profiles = options.exceedances = options.occurrences = options.minMax = 1;
    SessionRecord record = x.Session(type);
    CAlarmConfig model;
    model.ApplyLoggerType(record.loggerType, 0);
    x.Run(std::make_unique<CDownloadDlg>(&options, &record, &model));
    Download d;
    d.ended = x.Ended().value_or(-1);
    for (const auto& box : x.Boxes()) d.boxes.push_back(box.text);
    d.data = Downloaded(model);
    EXPECT_FALSE(x.PortOpen());
    return d;
}

TEST(MemoryDownload, LateCopiesOfRepliesNeverEndItWithWrongData) {
    // "repeat-record:F:N": from the F-th reply on, N replies (0: all) are sent twice;
    // "missing-block:F:1": the F-th reply is lost.
    const DownloadCase cases[] = {
        {"every reply twice, the 16th lost",
         false,
         14,
         {"repeat-record:1:0", "missing-block:16:1"},
         CCommsDlg::kIdCancel},
        {"from the 5th reply on twice, the 17th lost, by modem",
         true,
         15,
         {"repeat-record:5:0", "missing-block:17:1"},
         CCommsDlg::kIdCancel},
        {"from the 12th reply on twice, the 15th lost",
         false,
         15,
         {"repeat-record:12:0", "missing-block:15:1"},
         CCommsDlg::kIdCancel},
        {"three replies twice from the 12th", false, 14, {"repeat-record:12:3"}, CCommsDlg::kIdOk},
        {"three replies twice from the 12th, by modem", true, 15, {"repeat-record:12:3"}, CCommsDlg::kIdOk},
        {"fifteen replies twice from the first", false, 15, {"repeat-record:1:15"}, CCommsDlg::kIdOk},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.legend);
        const Download clean = RunDownload(c.modem, c.type, {});
        ASSERT_EQ(clean.ended, CCommsDlg::kIdOk);
        const Download faulty = RunDownload(c.modem, c.type, c.faults);
        if (faulty.ended == CCommsDlg::kIdOk) {
            EXPECT_TRUE(faulty.data == clean.data) << "ended as success with wrong data";
        }
        EXPECT_EQ(faulty.ended, c.result);
        if (c.result == CCommsDlg::kIdCancel) {
            EXPECT_EQ(faulty.boxes,
                      std::vector<std::string>{"word " + std::to_string(LinkResultWord(LINK_TIMEOUT))});
        }
    }
}

}  // namespace
