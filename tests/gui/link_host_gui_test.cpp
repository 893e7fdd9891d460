// The link's host window for real: its wx timer ticks a 64 KB binary download from the
// simulated logger on a pseudo-terminal while the segmented bar fills; writes
// build/screens/link_progress.png.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/wx.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/sim_process.h"
#include "link/segment_progress_bar_ctrl.h"
#include "link/serial_comms_wnd.h"
#include "platform/ui_services.h"
#include "support/dialog_smoke.h"
#include "support/scratch_folder.h"
#include "support/toolkit_noise.h"

namespace {

constexpr int kDownloadBytes = 65536;

void Pump(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

std::vector<std::uint8_t> Pattern(int n) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + (i >> 8)) & 0xFF);
    return v;
}

// A binary logger whose telephone block is the 64 KB pattern.
std::string WriteImage(const std::vector<std::uint8_t>& data) {
    std::ofstream f("big.img");
    f << "type 56\nblock T ";
    static const char* kHex = "0123456789ABCDEF";
    for (std::uint8_t b : data) f << kHex[b >> 4] << kHex[b & 15];
    f << "\n";
    return "big.img";
}

class CountingCommsWnd : public CSerialCommsWnd {
public:
    using CSerialCommsWnd::CSerialCommsWnd;
    void OnSessionDone() override { ++ends; }
    int ends = 0;
};

TEST(LinkHostWindow, BinaryDownloadFillsTheBar) {
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    std::filesystem::create_directory("ports");
    const auto data = Pattern(kDownloadBytes);
    e2e::SimExecutable() = VT_LOGGERSIM;
    e2e::SimProcess sim({"--image", WriteImage(data), "--block-size", "4096", "--baud", "0", "--link",
                         (std::filesystem::current_path() / "ports/com1").string()});
    ASSERT_FALSE(sim.Path().empty());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Download", wxPoint(100, 100), wxSize(460, 110));
    new wxStaticText(frame, wxID_ANY, "Telephone block, 64 KB:", wxPoint(20, 12));
    auto* bar = new CSegmentProgressBar(frame, wxID_ANY, wxPoint(20, 40), wxSize(410, 22));
    vt::FakeUiServices ui;
    auto* comms = new CountingCommsWnd(frame, 0, 1, nullptr, &ui);
    EXPECT_FALSE(comms->IsShown());
    EXPECT_EQ(comms->Ticks().TimerId(), 10);
    comms->SetProgressBar(bar);
    frame->Show();
    vt_test::WaitUntilMapped(frame);
    Pump();

    CLoggerConnection& link = comms->Connection();
    ASSERT_EQ(link.OpenPort(0, 115200, true), 0);
    std::vector<std::uint8_t> block(7928, 0);
    block[55] = 0x01;  // speaks the binary protocol
    ASSERT_EQ(link.RequestTelephoneBlock(56, block), 0);
    const int range = bar->Model().Count();
    EXPECT_GT(range, 1);
    const auto start = std::chrono::steady_clock::now();
    while (comms->ends == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) Pump(1);
    ASSERT_EQ(comms->ends, 1);
    EXPECT_EQ(link.Result(), LINK_OK);
    EXPECT_TRUE(ui.Boxes().empty());  // the timer was had
    // The wait before the command runs on the 50 ms timer, the rest on the 100 ms one.
    EXPECT_EQ(comms->Ticks().IntervalMs(), CLoggerLink::kTickMs);

    std::vector<std::uint8_t> got(kDownloadBytes);
    std::int32_t extra = 0;
    EXPECT_EQ(
        link.ReadCaptureAddressRange(got.data(), kDownloadBytes, true, nullptr, false, nullptr, 0, &extra),
        0);
    EXPECT_EQ(got, data);

    // Sent bytes in navy, received blocks in maroon, from the left; sixteen blocks are more
    // than the request's units, so the bar grew to take them all.
    const SegmentProgress& m = bar->Model();
    EXPECT_GT(m.Count(), range);
    EXPECT_GT(m.Done(), 0);
    EXPECT_EQ(m.ColourOf(0), kSegmentSentColour);
    EXPECT_EQ(m.ColourOf(m.Done() - 1), kSegmentReceivedColour);
    for (int i = m.Done(); i < m.Count(); ++i) EXPECT_EQ(m.ColourOf(i), kSegmentIdleColour);

    bar->StepSegment(kSegmentReceivedColour, "64 KB received");
    frame->Raise();
    Pump();
    // The bar's own drawing: frame at the corners, silver where nothing is done yet.
    wxBitmap own(410, 22);
    {
        wxMemoryDC mem(own);
        bar->Draw(mem, true);
    }
    const wxImage img = own.ConvertToImage();
    EXPECT_EQ(wxColour(img.GetRed(0, 0), img.GetGreen(0, 0), img.GetBlue(0, 0)), wxColour(0x80, 0x80, 0x80));
    EXPECT_EQ(wxColour(img.GetRed(408, 20), img.GetGreen(408, 20), img.GetBlue(408, 20)), *wxWHITE);
    EXPECT_EQ(wxColour(img.GetRed(3, 10), img.GetGreen(3, 10), img.GetBlue(3, 10)),
              wxColour(0x00, 0x00, 0x80));
    EXPECT_TRUE(vt_test::SaveScreenshot(frame, "link_progress"));

    link.ClosePort();
    frame->Destroy();
    Pump(3);
}

// A bar narrower or lower than its frame (a dialog laid out before it has its size) has no
// segment area: stepping and filling it asks for no redraw of a negative rectangle, which the
// toolkit refuses with a pixman BUG line on the standard error.
TEST(LinkHostWindow, BarWithoutRoomForItsSegmentsStepsWithoutComplaint) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Download", wxPoint(100, 100), wxSize(460, 110));
    frame->Show();
    vt_test::WaitUntilMapped(frame);
    Pump(5);
    for (const wxSize size : {wxSize(1, 22), wxSize(410, 1), wxSize(2, 2)}) {
        vt_test::StderrCapture capture;
        auto* bar = new CSegmentProgressBar(frame, wxID_ANY, wxPoint(20, 40), size);
        bar->SetSize(size);
        Pump(3);
        bar->Reset(4, nullptr);
        bar->StepSegment(kSegmentSentColour, nullptr);
        bar->FillSegments(kSegmentReceivedColour, 3, false, nullptr);
        bar->StepSegment(kSegmentReceivedColour, nullptr);
        Pump(3);
        EXPECT_EQ(bar->Model().Done(), 4) << size.x << "x" << size.y;
        const std::string errors = capture.Stop();
        EXPECT_EQ(vt_test::ToolkitNoise(errors), std::vector<std::string>{}) << size.x << "x" << size.y;
        bar->Destroy();
    }
    frame->Destroy();
    Pump(3);
}

}  // namespace
