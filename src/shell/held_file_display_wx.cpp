#include "shell/held_file_display_wx.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <memory>

#include "platform/text_codec_wx.h"

CHeldFileDisplayWx::~CHeldFileDisplayWx() {
    if (busy_) wxEndBusyCursor();
}

std::string CHeldFileDisplayWx::StatusText() const {
    const wxStatusBar* status = frame_.GetStatusBar();
    return status != nullptr ? vt::FromWx(status->GetStatusText(0)) : std::string();
}

void CHeldFileDisplayWx::SetStatusText(const std::string& text) {
    if (wxStatusBar* status = frame_.GetStatusBar()) status->SetStatusText(vt::ToWx(text), 0);
    if (busy_ && front_) front_->SetTitle(vt::ToWx(text));
}

void CHeldFileDisplayWx::SetBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        // The last shown modal dialog is the one in front of the others.
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(w);
            if (dialog != nullptr && dialog->IsShown() && dialog->IsModal()) front_ = dialog;
        }
        if (front_) frontTitle_ = front_->GetTitle();
        wxBeginBusyCursor();
    } else {
        if (front_) front_->SetTitle(frontTitle_);
        front_ = nullptr;
        wxEndBusyCursor();
    }
}

void CHeldFileDisplayWx::Repaint() {
    // Drawing and timers only: a click or a key kept meanwhile is handled once the wait is over,
    // never in the middle of the write that waits.
    constexpr long kAllowed = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> own;
    if (loop == nullptr && wxTheApp != nullptr) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
    }
    if (loop != nullptr) loop->YieldFor(kAllowed);
    // The toolkit's own idle work while yielding gives the windows back their own cursors even
    // while busy: the busy cursor is put up again, so that it stays for the whole wait.
    if (busy_) {
        wxEndBusyCursor();
        wxBeginBusyCursor();
    }
}
