/*
 * Builds the on-screen side of the exchange dialog. CreateLink puts a segment progress bar over
 * the dialog at the given rectangle and a hidden CCommsWnd child of the dialog window, and wraps
 * that window in a WindowLink. WindowLink holds the window only through a weak reference.
 * PlayAnimation loads the built-in GIF into the dialog's animation control the first time it
 * plays. RunCommsDialogWx lends a stack-held windows object to the dialog for the modal run. It
 * ends the exchange before that object goes out of scope.
 */
#include "comms/comms_dlg.h"

#include <wx/animate.h>
#include <wx/dialog.h>
#include <wx/mstream.h>
#include <wx/weakref.h>

#include "comms/comms_wnd.h"
#include "link/segment_progress_bar_ctrl.h"
#include "suite/dialog_view_wx.h"
#include "suite/type_image_list_icons.h"
#include "suite/word_table.h"

namespace {

// The link of the window, which goes with it.
class WindowLink final : public CConnectionLink {
public:
    // The base link is built on the window's own connection, so both share the window's lifetime.
    explicit WindowLink(CCommsWnd* wnd) : CConnectionLink(wnd->Connection()), wnd_(wnd) {}
    ~WindowLink() override {
        // The weak reference turns null once wx has destroyed the window with its parent dialog,
        // so the window is destroyed here only if it still exists.
        if (wnd_) wnd_->Destroy();
    }
    // Once the window has gone with its dialog, so have its connection and port.
    int ClosePort() override { return wnd_ ? CConnectionLink::ClosePort() : 0; }
    // Every port operation is guarded the same way: with the window gone it answers closed or does
    // nothing, rather than reaching a destroyed connection.
    bool IsPortOpen() override { return wnd_ && CConnectionLink::IsPortOpen(); }
    void WriteModemReset() override {
        if (wnd_) CConnectionLink::WriteModemReset();
    }
    void Shutdown() override {
        if (wnd_) CConnectionLink::Shutdown();
    }

private:
    wxWeakRef<CCommsWnd> wnd_;
};

wxAnimationCtrl* AnimationOf(vt::IDialogView& view) {
    // Owner() is taken to be the dialog's wxWindow; a null owner yields no control.
    auto* dialog = static_cast<wxWindow*>(view.Owner());
    return dialog ? dynamic_cast<wxAnimationCtrl*>(dialog->FindWindow(CCommsDlg::kAnimation)) : nullptr;
}

}  // namespace

std::unique_ptr<IExchangeLink> CCommsWindowsWx::CreateLink(vt::IDialogView& view, CCommsDlg& dialog,
                                                           int portIndex, std::uint8_t linkKind,
                                                           vt::ControlRect barRect) {
    auto* parent = static_cast<wxWindow*>(view.Owner());
    // Without an owner window no link is made and the caller gets null.
    if (parent == nullptr) return nullptr;
    auto* bar = new CSegmentProgressBar(parent, wxID_ANY, wxPoint(barRect.x, barRect.y),
                                        wxSize(barRect.width, barRect.height));
    bar->Show();
    // An empty port factory gives a null port, which the window takes as the real serial port.
    auto* wnd = new CCommsWnd(parent, dialog, portIndex, linkKind, bar, ports_ ? ports_() : nullptr);
    return std::make_unique<WindowLink>(wnd);
}

void CCommsWindowsWx::PlayAnimation(vt::IDialogView& view, bool play) {
    wxAnimationCtrl* animation = AnimationOf(view);
    if (animation == nullptr) return;
    if (!play) {
        animation->Stop();
        return;
    }
    // The animation is loaded only when the control has none, so later calls just replay it.
    if (!animation->GetAnimation().IsOk()) {
        // The program's own animation, compiled in: it is there wherever the program runs.
        const std::span<const std::uint8_t> gif = ExchangeAnimationPicture();
        wxMemoryInputStream in(gif.data(), gif.size());
        wxAnimation frames = animation->CreateAnimation();
        // If the GIF fails to load, the control stays without an animation and nothing plays.
        if (!frames.Load(in, wxANIMATION_TYPE_GIF)) return;
        animation->SetAnimation(frames);
    }
    animation->Play();
}

int RunCommsDialogWx(wxWindow* parent, CCommsDlg& dialog) {
    CCommsWindowsWx windows;
    dialog.SetWindows(&windows);
    vt::CDialogViewWx view(parent, dialog);
    // A missing template answers -1 before anything runs.
    if (!view.Valid()) return -1;
    view.Initialise(g_wordTable);
    const int result = view.RunModal();
    // This must come before `windows` is destroyed at return, because the dialog still points at
    // it; the pointer is cleared straight after.
    dialog.EndExchange();
    dialog.SetWindows(nullptr);
    return result;
}
