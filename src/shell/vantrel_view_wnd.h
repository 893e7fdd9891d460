// The main window's client area: blank, with the suite's logo ("mainlogo.bmp" of the current
// folder) at its own size in the bottom-right corner when the file can be loaded.
#pragma once

#include <wx/panel.h>

#include <memory>

class CDibBitmap;

class CVantrelView final : public wxPanel {
public:
    static constexpr const char* kLogoFile = "mainlogo.bmp";

    explicit CVantrelView(wxWindow* parent);
    ~CVantrelView() override;

    bool HasLogo() const { return logo_ != nullptr; }

private:
    void OnPaint(wxPaintEvent&);

    std::unique_ptr<CDibBitmap> logo_;
};
