/*
 * A static text that acts as a link. Create binds mouse and timer handlers, then PreSubclassWindow
 * sets the fonts, colour, size, hand cursor and tooltip. Moving over it starts the hover look and
 * a repeating timer, and hovering ends on a leave event or when the timer finds the pointer
 * outside the client area. A click hands the target to OpenLink with the launch function; the
 * result marks the link visited or rings a bell and shows a message. SubclassDlgItem puts one of
 * these in place of an existing child window.
 */
#include "suite/hyperlink_ctrl.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "platform/services.h"
#include "platform/text_codec_wx.h"
#include "suite/hyperlink_rules.h"

namespace {

using vt::FromWx;
using vt::ToWx;

bool LaunchBrowser(const std::string& url) {
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}

}  // namespace

// launch_ is what GotoURL passes to OpenLink, the default browser unless replaced.
CHyperLink::CHyperLink() : timer_(this, kHoverTimerId), launch_(LaunchBrowser) {}

CHyperLink::CHyperLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style)
    : CHyperLink() {
    Create(parent, id, label, pos, size, style);
}

CHyperLink::~CHyperLink() {
    timer_.Stop();
}

bool CHyperLink::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                        const wxSize& size, long style) {
    // Handlers are bound only after the base window exists.
    if (!wxGenericStaticText::Create(parent, id, label, pos, size, style)) return false;
    Bind(wxEVT_MOTION, &CHyperLink::OnMouseMove, this);
    Bind(wxEVT_LEAVE_WINDOW, &CHyperLink::OnLeave, this);
    Bind(wxEVT_LEFT_UP, &CHyperLink::OnClicked, this);
    Bind(wxEVT_TIMER, &CHyperLink::OnTimer, this, kHoverTimerId);
    PreSubclassWindow();
    return true;
}

bool CHyperLink::SubclassDlgItem(int id, wxWindow* parent) {
    // The old control's position, size, label, alignment and font are taken before it is
    // destroyed, and the new control reuses its id.
    wxWindow* old = parent ? parent->FindWindow(id) : nullptr;
    if (!old) return false;
    const wxRect rect = old->GetRect();
    const wxString label = old->GetLabel();
    const long style = old->GetWindowStyleFlag() & (wxALIGN_MASK | wxST_NO_AUTORESIZE);
    const wxFont font = old->GetFont();
    old->Destroy();
    // wxST_NO_AUTORESIZE keeps the base from resizing to the label; PositionWindow does the
    // sizing.
    if (!Create(parent, id, label, rect.GetPosition(), rect.GetSize(), style | wxST_NO_AUTORESIZE))
        return false;
    if (font.IsOk()) {
        SetFont(font);
        // Run again so the normal and underlined fonts are rebuilt from the copied font.
        PreSubclassWindow();
    }
    return true;
}

void CHyperLink::PreSubclassWindow() {
    // An empty target opens the text; an empty text shows the target.
    if (url_.empty()) url_ = FromWx(GetLabel());
    if (GetLabel().empty()) SetLabel(ToWx(url_));
    wxFont font = GetFont();
    if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    normalFont_ = font;
    underlinedFont_ = font;
    underlinedFont_.SetUnderlined(true);
    // Keeps the current hover look when the fonts are rebuilt.
    SetFont(hovering_ ? underlinedFont_ : normalFont_);
    ApplyColour();
    PositionWindow();
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetToolTip(ToWx(url_));
}

void CHyperLink::SetURL(const std::string& url) {
    url_ = url;
    // Before the window exists the target is only stored; PreSubclassWindow applies it later.
    if (!GetHandle()) return;
    PositionWindow();
    SetToolTip(ToWx(url_));
}

void CHyperLink::PositionWindow() {
    if (!GetHandle() || !fitToText_) return;
    wxCoord cx = 0, cy = 0;
    // The label is measured in the underlined font.
    GetTextExtent(GetLabel(), &cx, &cy, nullptr, nullptr, &underlinedFont_);
    const wxRect w = GetRect();
    const wxPoint origin = GetClientAreaOrigin();
    const wxSize client = GetClientSize();
    // Boxes are left, top, right, bottom. For example, a 100 by 15 window at (10,20) gives
    // {10,20,110,35}.
    const LinkBox window{w.GetLeft(), w.GetTop(), w.GetLeft() + w.GetWidth(), w.GetTop() + w.GetHeight()};
    const LinkBox inner{window.left + origin.x, window.top + origin.y,
                        window.left + origin.x + client.GetWidth(),
                        window.top + origin.y + client.GetHeight()};
    const long style = GetWindowStyleFlag();
    // Centre takes precedence over right, and neither flag means left.
    const LinkAlign align = (style & wxALIGN_CENTRE_HORIZONTAL) ? LinkAlign::Centre
                            : (style & wxALIGN_RIGHT)           ? LinkAlign::Right
                                                                : LinkAlign::Left;
    const LinkBox r = FitLinkToText(window, inner, cx, cy, align, false);
    // wxSIZE_ALLOW_MINUS_ONE makes -1 a real coordinate rather than "keep the current value".
    SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top, wxSIZE_ALLOW_MINUS_ONE);
}

void CHyperLink::ApplyColour() {
    const LinkColour c = HyperlinkColour(hovering_, visited_);
    SetForegroundColour(wxColour(c.red, c.green, c.blue));
    Refresh();
}

void CHyperLink::OnMouseMove(wxMouseEvent& event) {
    // The hovering_ flag makes this run once per hover, not on every motion event. The underline
    // appears only in mode -1, but the colour changes in every mode.
    if (!hovering_) {
        hovering_ = true;
        if (underlineMode_ == -1) SetFont(underlinedFont_);
        ApplyColour();
        timer_.Start(kHoverTimerMillis);
    }
    event.Skip();
}

void CHyperLink::EndHover() {
    hovering_ = false;
    timer_.Stop();
    // The normal font is restored whatever the underline mode, since only it is ever swapped out.
    SetFont(normalFont_);
    ApplyColour();
}

void CHyperLink::OnLeave(wxMouseEvent& event) {
    if (hovering_) EndHover();
    event.Skip();
}

void CHyperLink::OnTimer(wxTimerEvent& event) {
    // Polls the pointer, so hovering also ends when a leave event never arrives.
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    if (!wxRect(GetClientSize()).Contains(p)) EndHover();
    event.Skip();
}

void CHyperLink::OnClicked(wxMouseEvent& event) {
    hovering_ = false;
    const int r = GotoURL(url_);
    // A result above 32 counts as success, and visited_ then stays set for the life of the
    // control.
    if (r > 32) {
        visited_ = true;
        ApplyColour();
    } else {
        ApplyColour();
        wxBell();
        ReportError(r);
    }
    event.Skip();
}

int CHyperLink::GotoURL(const std::string& url) {
    return OpenLink(url, launch_);
}

void CHyperLink::ReportError(int code) {
    // The message is captioned with the application's display name, or left without a caption when
    // there is no application object.
    std::string caption = wxTheApp ? FromWx(wxTheApp->GetAppDisplayName()) : std::string();
    vt::Ui().MessageBox(this, HyperlinkErrorMessage(code), caption, vt::BoxIcon::Warning, vt::BoxButtons::Ok);
}
