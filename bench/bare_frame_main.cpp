// The smallest wx program that shows a frame: the yardstick for the program's start-up time and
// resident memory (run both the same way, see startup_probe_main.cpp).
#include <wx/app.h>
#include <wx/frame.h>

namespace {

class BareFrameApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare Frame", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(BareFrameApp);
