// The download session over a fake cable on a fake clock: the exchange dialog's logic with the
// real connection, ticked as its window's timer ticks it, and a logger of the binary family
// behind the line that answers its information requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/download_dialog.h"
#include "comms/exchange_link.h"
#include "link/link_harness.h"
#include "link/peer_frames.h"
#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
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

// The binary commands the program finished writing (up to EOT CR), each as its letter and
// parameter bytes; everything else it writes (the wake-up, acknowledgements) is left out.
struct Command {
    char letter;
    ByteVec params;
};
void OnCommand(vt::FakeSerialPort& port, std::function<void(vt::FakeSerialPort&, const Command&)> answer) {
    auto pending = std::make_shared<ByteVec>();
    port.SetPeer([pending, answer](vt::FakeSerialPort& p, std::span<const std::uint8_t> w) {
        pending->insert(pending->end(), w.begin(), w.end());
        if (pending->size() < 2 || pending->back() != 0x0D || (*pending)[pending->size() - 2] != 0x04) return;
        const std::string text(pending->begin(), pending->end());
        const std::size_t lead = text.find("TOLBSC\x16");
        ByteVec body;
        for (std::size_t i = lead == std::string::npos ? pending->size() : lead + 7; i + 2 < pending->size();
             ++i) {
            const std::uint8_t b = (*pending)[i];
            body.push_back(b == 0x10 ? static_cast<std::uint8_t>((*pending)[++i] - 0x20) : b);
        }
        pending->clear();
        // Kind 2, address, length, then the acknowledgement flag, the letter and the parameters,
        // then two check bytes.
        if (body.size() < 9 || body[0] != 2) return;
        answer(p, {static_cast<char>(body[6]), ByteVec(body.begin() + 7, body.end() - 2)});
    });
}

// A stream of data as a logger of the binary family sends it: one block, then the end block.
void SendStream(vt::FakeSerialPort& port, int delayMs, const ByteVec& data) {
    port.Deliver(delayMs, linktest::BlockFrame(data.size() > 255 ? 64 : 0, 0, data));
    port.Deliver(delayMs + 100, linktest::BlockFrame(1, static_cast<std::uint32_t>(data.size()), {}));
}

// The 12-byte head and the information block of a four-channel logger of type 56.
ByteVec InformationBlock() {
    ByteVec info(12 + 426, 0xFF);  // every channel enabled
    info[12 + 0] = 1;              // type byte: type 56 ...
    info[12 + 1] = 0;
    info[12 + 274] = '1';  // ... of variant 1
    info[12 + 55] = 0x01;  // binary protocol, hourly profiles
    return info;
}

class DownloadOverTheCable : public ::testing::Test {
protected:
    DownloadOverTheCable() { NewLine(); }

    // A fresh line and connection, and a dialog view that has not ended.
    void NewLine() {
        auto p = std::make_unique<vt::FakeSerialPort>(clock);
        port = p.get();
        connection = std::make_unique<DialogConnection>(std::move(p), &clock, &sleeper);
        view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        ui.Clear();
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
    const ByteVec info = InformationBlock();
    int informationRequests = 0;
    OnCommand(*port, [&](vt::FakeSerialPort& p, const Command& command) {
        if (command.letter != 'H' || p.Lines().back().baud != 19200) return;
        SendStream(p, informationRequests++ == 0 ? 100 : 5000, info);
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

// The hourly profiles of the binary family come down one request a channel, each naming its
// channel in the command's mask; a reply that falls short ends the download with its error
// rather than with the profiles the model had before.
TEST_F(DownloadOverTheCable, HourlyProfilesComeDownChannelByChannel) {
    constexpr int kChannels = 4;
    constexpr std::size_t kProfileBytes = 672;
    // Channel c's profile: raw values 100 c + i.
    auto profile = [](int c) {
        ByteVec raw(kProfileBytes);
        for (std::size_t i = 0; i < raw.size() / 2; ++i)
            vt::le::PutI16(raw, 2 * i, static_cast<std::int16_t>(100 * c + static_cast<int>(i)));
        return raw;
    };
    struct Case {
        const char* legend;
        std::size_t cutFromChannel3;  // bytes of channel 3's profile that the logger leaves out
        std::optional<int> ended;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"every channel's profile", 0, CCommsDlg::kIdOk, 0},
        {"channel 3's profile cut short", 72, CCommsDlg::kIdCancel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        NewLine();
        const ByteVec info = InformationBlock();
        std::vector<int> masks;
        OnCommand(*port, [&](vt::FakeSerialPort& p, const Command& command) {
            if (command.letter == 'H') return SendStream(p, 100, info);
            if (command.letter != 'P' || command.params.size() != 1) return;
            masks.push_back(command.params[0]);
            ByteVec reply;
            for (int ch = 0; ch < 8; ++ch) {
                if ((command.params[0] & (1 << ch)) == 0) continue;
                ByteVec one = profile(ch);
                if (ch == 2) one.resize(one.size() - c.cutFromChannel3);
                reply.insert(reply.end(), one.begin(), one.end());
            }
            SendStream(p, 100, reply);
        });
        DownloadOptions options;
        options.levels = options.telephones = options.comments = options.alarmEntries = 0;
        options.profiles = 1;
        SessionRecord record;
        record.connectionType = 1;
        record.loggerType = 56;
        record.channelCount = kChannels;
        record.baudRate = 19200;
        record.crMode = 1;
        CAlarmConfig model;
        model.ApplyLoggerType(56, 0);
        CDownloadDlg dialog(&options, &record, &model);
        Run(dialog);

        EXPECT_EQ(view.Ended(), c.ended) << "link result " << connection->Result();
        EXPECT_EQ(ui.Boxes().size(), c.boxes);
        if (c.ended != CCommsDlg::kIdOk) {
            EXPECT_EQ(masks, (std::vector<int>{1, 2, 4}));  // nothing is asked after the short reply
            continue;
        }
        EXPECT_EQ(masks, (std::vector<int>{1, 2, 4, 8}));
        CAlarmConfig want;
        want.CLoggerInfo::CopyFrom(model);
        want.ApplyLoggerType(56, 1);
        for (int ch = 0; ch < kChannels; ++ch) {
            ASSERT_TRUE(model.IsChannelEnabled(ch)) << ch;
            const ByteVec raw = profile(ch);
            want.SetHourlyProfilesRaw(
                ch, std::span<const std::uint8_t, kProfileBytes>(raw.data(), kProfileBytes));
            EXPECT_EQ(model.GetHourlyProfilesRaw(ch)->values, want.GetHourlyProfilesRaw(ch)->values) << ch;
        }
    }
}

}  // namespace
