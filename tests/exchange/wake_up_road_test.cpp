// The wake-up road through the simulated modem: a call to the logger's own number that only has
// to ring, the escape and the hang-up, the wait, then the call itself. A wake-up call that finds
// no carrier is no error: the session's own steps still run, and a session that did them all
// ends right, with no message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "exchange/virtual_exchange.h"

namespace {

using vx::LineSetup;
using vx::VirtualExchange;

// The modem's commands in turn: the reset (1), the answer setting (2), the carrier wait (3), the
// initialisation (4), the wake-up call (5).
constexpr const char* kWakeUpCallFindsNoCarrier = "no-carrier:5";

TEST(WakeUpRoad, SessionAfterAWakeUpCallWithoutCarrierEndsRight) {
    struct Case {
        const char* legend;
        bool upload;
    };
    for (const Case& c : {Case{"download", false}, Case{"memory upload", true}}) {
        SCOPED_TRACE(c.legend);
        constexpr int kType = 14;
        VirtualExchange x(LineSetup{true, kType, 9600, true, 2000, 60, {kWakeUpCallFindsNoCarrier}});
        SessionRecord record = x.Session(kType);
        record.dialMode = kDialWakeCall;
        SetRecordText(record.pager, VirtualExchange::kNumber);
        CAlarmConfig model;
        model.ApplyLoggerType(kType, 0);
        DownloadOptions download;
        UploadOptions upload;
        if (c.upload)
            x.Run(std::make_unique<CMemoryUploadDlg>(&upload, &record, &model));
        else
            x.Run(std::make_unique<CDownloadDlg>(&download, &record, &model));
        EXPECT_EQ(x.Fired(sim::Fault::NoCarrier), 1);
        EXPECT_EQ(x.TimesWritten(std::string("ATDT") + VirtualExchange::kNumber + "\r"), 2);
        EXPECT_EQ(x.Ended(), CCommsDlg::kIdOk);
        for (const auto& box : x.Boxes()) ADD_FAILURE() << "message: " << box.text;
        if (c.upload) {
            const auto& dlg = static_cast<CMemoryUploadDlg&>(x.Dialog());
            EXPECT_GT(dlg.WritesDone(), 0);
            EXPECT_EQ(dlg.WritesDone(), dlg.WritesStarted());
        }
    }
}

}  // namespace
