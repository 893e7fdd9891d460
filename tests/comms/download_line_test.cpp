// The download session over a fake cable on a fake clock: the exchange dialog's logic with the
// real connection, ticked as its window's timer ticks it, and a logger of the binary family
// behind the line that answers its information requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/exchange_link.h"
#include "link/link_harness.h"
#include "link/peer_frames.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "support/fake_dialog_view.h"

namespace {

using ByteVec = std::vector<std::uint8_t>;

// The connection whose end of a request reaches the dialog, as the link window's does.
class DialogConnection final : public linktest::FakeHost, public CLoggerConnection {
public:
    DialogConnection(std::unique_ptr<vt::ISerialPort> port, vt::IClock* clock, vt::ISleeper* sleeper)
        : CLoggerConnection(1, static_cast<ILinkHost&>(*this), std::move(port), clock, sleeper) {}
    int OnSessionDone() override {
        const int r = CLoggerConnection::OnSessionDone();
        if (dialog) dialog->OnSessionDone();
        return r;
    }
    CCommsDlg* dialog = nullptr;
};

// Calls `answer` with each command the program finished writing (up to its last CR); the
// acknowledgements of the blocks are left out.
void OnCommand(vt::FakeSerialPort& port, std::function<void(vt::FakeSerialPort&, const ByteVec&)> answer) {
    auto pending = std::make_shared<ByteVec>();
    port.SetPeer([pending, answer](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        pending->insert(pending->end(), w.begin(), w.end());
        if (pending->empty() || pending->back() != 0x0D) return;
        const std::string text(pending->begin(), pending->end());
        pending->clear();
        if (text.find("TOLBSC") == std::string::npos && text.find("AAAA") == std::string::npos) return;
        answer(p, ByteVec(text.begin(), text.end()));
    });
}

class DownloadOverTheCable : public ::testing::Test {
protected:
    DownloadOverTheCable() {
        auto p = std::make_unique<vt::FakeSerialPort>(clock);
        port = p.get();
        connection = std::make_unique<DialogConnection>(std::move(p), &clock, &sleeper);
    }

    // Runs the dialog until it ends (at most an hour of the fake clock).
    void Run(CDownloadDlg& dialog) {
        connection->dialog = &dialog;
        dialog.AttachLink(std::make_unique<CConnectionLink>(*connection), view);
        dialog.OnInitDialog(view);
        for (int tick = 0; tick < 36000 && !view.Ended(); ++tick) {
            clock.Advance(connection->interval);
            if (connection->ticking) connection->OnTick();
        }
        connection->dialog = nullptr;
    }

    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    vt::FakeUiServices ui;
    vt::ScopedServices services{&clock, &sleeper, &ui};
    vt::FakeSerialPort* port = nullptr;
    std::unique_ptr<DialogConnection> connection;
    vt_test::FakeDialogView view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
};

// A logger of unknown type is identified with the short time-outs of the probes; the requests
// after the identification wait as long as any on the cable. This logger answers the probe at
// once and every later request after 5 s, longer than a probe waits.
TEST_F(DownloadOverTheCable, RequestsAfterTheIdentificationWaitTheCablesTimeOuts) {
    ByteVec info(12 + 426, 0x20);
    info[12 + 0] = 1;      // type byte: type 56 ...
    info[12 + 274] = '1';  // ... of variant 1
    info[12 + 55] = 0x01;  // binary protocol
    int informationRequests = 0;
    OnCommand(*port, [&](vt::FakeSerialPort& p, const ByteVec& command) {
        const std::string text(command.begin(), command.end());
        if (text.find("TOLBSC") == std::string::npos || p.Lines().back().baud != 19200) return;
        const int delay = informationRequests++ == 0 ? 100 : 5000;
        p.Deliver(delay, linktest::BlockFrame(64, 0, info));
        p.Deliver(delay + 100, linktest::BlockFrame(1, static_cast<std::uint32_t>(info.size()), {}));
    });
    DownloadOptions options;
    options.levels = options.telephones = options.comments = options.alarmEntries = 0;
    SessionRecord record;
    record.connectionType = 1;
    record.loggerType = kUnknownLoggerType;
    record.channelCount = 4;
    record.baudRate = 9600;
    record.crMode = 1;
    CAlarmConfig model;
    CDownloadDlg dialog(&options, &record, &model);
    Run(dialog);

    EXPECT_EQ(view.Ended(), CCommsDlg::kIdOk) << "link result " << connection->Result();
    EXPECT_EQ(informationRequests, 2);  // the probe, then the block of the type found
    EXPECT_EQ(model.GetLoggerType(), 56);
    EXPECT_EQ(connection->FirstReplyTimeout(), 5);
    EXPECT_EQ(connection->SecondReplyTimeout(), 5);
    EXPECT_EQ(connection->ThirdReplyTimeout(), 10);
}

}  // namespace
