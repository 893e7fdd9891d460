// A static text turned into a link: drawn in the link colour, red and underlined while the
// mouse is over it, with the target as its tool tip; a click opens the target (http, https
// and mailto only) with the desktop's default program.
#pragma once

#include <wx/font.h>
#include <wx/generic/stattextg.h>
#include <wx/timer.h>

#include <functional>
#include <string>

class CHyperLink : public wxGenericStaticText {
public:
    static constexpr int kHoverTimerId = 100;
    static constexpr int kHoverTimerMillis = 100;

    CHyperLink();
    CHyperLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    ~CHyperLink() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    // Puts the link in place of the parent's static text `id`: same place, label, style and
    // font; the static text is destroyed. False when there is no such child.
    bool SubclassDlgItem(int id, wxWindow* parent);

    // The target (program text, Windows-1252). Fits the window to its text and sets the tip.
    void SetURL(const std::string& url);
    const std::string& GetURL() const { return url_; }
    // Opens `url`; above 32 is success.
    int GotoURL(const std::string& url);
    // The warning box of a failed open.
    void ReportError(int code);

    bool IsHovering() const { return hovering_; }
    bool IsVisited() const { return visited_; }
    // Replaces the program that opens a target (tests; the default is the desktop's browser).
    void SetLauncher(std::function<bool(const std::string&)> launch) { launch_ = std::move(launch); }

private:
    void PreSubclassWindow();
    void PositionWindow();
    void ApplyColour();
    void EndHover();
    void OnMouseMove(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClicked(wxMouseEvent& event);

    bool hovering_ = false;
    bool visited_ = false;
    int underlineMode_ = -1;  // underlined while hovering
    bool fitToText_ = true;
    std::string url_;
    wxFont normalFont_;
    wxFont underlinedFont_;
    wxTimer timer_;
    std::function<bool(const std::string&)> launch_;
};
