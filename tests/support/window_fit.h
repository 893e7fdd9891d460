// What a user cannot see or read of a window at its size: a control of its template that runs
// out of its parent's client area (each step up to the top window, in the parent's client
// coordinates), two controls that overlap (a control that lies inside a group box does not
// overlap it; one that meets its border line or its title does), a label, button, check box or
// group box whose text needs more room than it was given, a list column narrower than a text
// it holds, a tree item whose text runs out of the tree, and a chart label that runs out of
// the chart. (A label grows to its text when it is given one, so a label too long for its place
// shows as a control that runs out of its parent or onto a neighbour.)
#pragma once

#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <string>
#include <vector>

#include "chart/chart_canvas.h"
#include "chart/chart_wnd.h"
#include "support/dialog_smoke.h"

namespace vt_test {

inline std::string Describe(const wxRect& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + ")";
}

// Whether `w` and every parent up to `top` are shown.
inline bool ShownUpTo(wxWindow* w, wxWindow* top) {
    for (; w != nullptr; w = w->GetParent()) {
        if (!w->IsShown()) return false;
        if (w == top) return true;
    }
    return false;
}

// Controls whose label is text the user reads. (The classes are found by name: the generic
// static text's header, which the smoke test needs, hides the native one's.)
inline bool HoldsLabelText(wxWindow* w) {
    for (const char* cls : {"wxStaticText", "wxButton", "wxCheckBox", "wxRadioButton"})
        if (w->IsKindOf(wxClassInfo::FindClass(cls))) return true;
    return false;
}

// The width a report list's column needs for its header and every item, as the list itself
// measures it.
inline int NeededColumnWidth(wxListCtrl* list, int column) {
    const int given = list->GetColumnWidth(column);
    list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    int needed = list->GetColumnWidth(column);
    if (list->GetItemCount() > 0) {
        list->SetColumnWidth(column, wxLIST_AUTOSIZE);
        needed = std::max(needed, list->GetColumnWidth(column));
    }
    list->SetColumnWidth(column, given);
    return needed;
}

// Whether a list column shows any text: its header's or a row's. A column without any (the
// alarm list's telephone column of a six-alarm logger, kept at width 0) cuts nothing.
inline bool ColumnHoldsText(wxListCtrl* list, int column) {
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    if (list->GetColumn(column, header) && !header.GetText().empty()) return true;
    for (long row = 0; row < list->GetItemCount(); ++row)
        if (!list->GetItemText(row, column).empty()) return true;
    return false;
}

// The part of a group box that holds its controls: inside its border line and below its title,
// as the toolkit itself keeps the contents of a box.
inline wxRect GroupInterior(wxStaticBox* box) {
    int top = 0, other = 0;
    box->GetBordersForSizer(&top, &other);
    const wxRect r = box->GetRect();
    return {r.x + other, r.y + top, r.width - 2 * other, r.height - top - other};
}

// Tree items (expanded ones only: the others are not shown) whose text runs out of the tree's
// client area.
inline void TreeItemFaults(wxTreeCtrl* tree, const std::string& id, std::vector<std::string>& faults) {
    const int width = tree->GetClientSize().x;
    std::vector<wxTreeItemId> todo;
    if (tree->GetRootItem().IsOk()) todo.push_back(tree->GetRootItem());
    while (!todo.empty()) {
        const wxTreeItemId item = todo.back();
        todo.pop_back();
        wxRect text;
        if (tree->GetBoundingRect(item, text, true) && (text.x < 0 || text.GetRight() >= width))
            faults.push_back(id + ": tree item \"" + tree->GetItemText(item).utf8_string() + "\" " +
                             Describe(text) + " runs out of the tree's width " + std::to_string(width));
        if (!tree->IsExpanded(item)) continue;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk();
             c = tree->GetNextChild(item, cookie))
            todo.push_back(c);
    }
}

// Draws like the chart's own canvas, in the same fonts, and keeps where each text went.
class LabelMeasuringCanvas final : public vt::IChartCanvas {
public:
    struct Label {
        std::string text;
        ChartRect rect;  // right and bottom outside
    };
    LabelMeasuringCanvas(int width, int height)
        : surface_(std::max(width, 1), std::max(height, 1)), c_(surface_) {}

    void SetPen(vt::ChartColour colour, int width) override { c_.SetPen(colour, width); }
    void SetBrush(vt::ChartColour colour) override { c_.SetBrush(colour); }
    void DrawRect(int l, int t, int r, int b, int border, bool fill) override {
        c_.DrawRect(l, t, r, b, border, fill);
    }
    void DrawLine(int x1, int y1, int x2, int y2, int width) override { c_.DrawLine(x1, y1, x2, y2, width); }
    void DrawPolygon(int count, const ChartPoint* points, int width, bool fill) override {
        c_.DrawPolygon(count, points, width, fill);
    }
    void DrawStyledPoly(int count, const ChartPoint* points, int penStyle, vt::ChartColour colour, bool fill,
                        int width) override {
        c_.DrawStyledPoly(count, points, penStyle, colour, fill, width);
    }
    void SelectFont(const vt::ChartFont& font) override {
        font_ = font;
        c_.SelectFont(font);
    }
    void DrawLabel(int x, int y, const char* text, bool opaque) override {
        if (text != nullptr && *text != '\0') {
            const ChartRect size = c_.GetTextSize(text);
            // A vertical text runs upwards from its starting corner.
            labels.push_back({text, font_.vertical ? ChartRect{x, y - size.right + 1, x + size.bottom, y + 1}
                                                   : ChartRect{x, y, x + size.right, y + size.bottom}});
        }
        c_.DrawLabel(x, y, text, opaque);
    }
    ChartRect GetTextSize(const char* text) override { return c_.GetTextSize(text); }
    ChartRect GetClip() const override { return c_.GetClip(); }
    void SetClip(const ChartRect& clip) override { c_.SetClip(clip); }
    void DrawFocus(const ChartRect* newRect, const ChartRect* oldRect) override {
        c_.DrawFocus(newRect, oldRect);
    }

    std::vector<Label> labels;

private:
    vt::ChartSurface surface_;
    CChartCanvas c_;
    vt::ChartFont font_;
};

// The texts of a chart (legend, axis labels, notes) that run out of its client area, as it
// draws them now.
inline std::vector<std::string> ChartLabelFaults(CChartWnd& chart, const std::string& id) {
    const ChartRect client = chart.ClientRect();
    LabelMeasuringCanvas canvas(client.Width(), client.Height());
    chart.UseCanvas(&canvas);
    chart.Redraw();
    chart.UseCanvas(nullptr);
    chart.Redraw();
    std::vector<std::string> faults;
    const auto describe = [](const ChartRect& r) {
        return Describe(wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    };
    for (const auto& [text, r] : canvas.labels)
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
            faults.push_back(id + ": chart label \"" + text + "\" " + describe(r) +
                             " runs out of the chart's client area " + describe(client));
    if (canvas.labels.empty()) faults.push_back(id + ": the chart drew no text");
    return faults;
}

// The faults of the controls of template `xrcFile` that `holder` holds; `top` is the window the
// user sees them in (the holder itself, or the dialog a page lies in).
inline std::vector<std::string> FitFaults(wxWindow* holder, wxWindow* top, const std::string& xrcFile) {
    std::vector<std::string> faults;
    std::vector<std::pair<std::string, wxWindow*>> shown;
    for (const auto& [name, cls] : TemplateControls(xrcFile)) {
        wxWindow* w = holder->FindWindow(wxXmlResource::GetXRCID(name));
        if (w == nullptr || !ShownUpTo(w, top)) continue;
        const std::string id = xrcFile + " " + name.utf8_string();
        shown.emplace_back(id, w);
        for (wxWindow* c = w; c != top && c->GetParent() != nullptr; c = c->GetParent()) {
            const wxRect area(c->GetParent()->GetClientSize());
            // A tab control places its pages itself and reports their positions in its own way:
            // a page has to fit, wherever the tab control puts it.
            const bool page = dynamic_cast<wxBookCtrlBase*>(c->GetParent()) != nullptr;
            if (page ? !area.Contains(wxRect(c->GetSize())) : !area.Contains(c->GetRect()))
                faults.push_back(id + ": " + (c == w ? std::string() : "its parent ") +
                                 Describe(c->GetRect()) + " runs out of the client area " + Describe(area) +
                                 " of its " +
                                 wxString(c->GetParent()->GetClassInfo()->GetClassName()).utf8_string());
        }
        const wxSize best = w->GetBestSize(), size = w->GetSize();
        const wxString label = w->GetLabel();
        if (HoldsLabelText(w) && !label.empty() && (best.x > size.x || best.y > size.y))
            faults.push_back(id + ": \"" + label.utf8_string() + "\" needs " + std::to_string(best.x) + "x" +
                             std::to_string(best.y) + ", has " + std::to_string(size.x) + "x" +
                             std::to_string(size.y));
        if (dynamic_cast<wxStaticBox*>(w) != nullptr && !label.empty() && best.x > size.x)
            faults.push_back(id + ": group box text \"" + label.utf8_string() + "\" needs width " +
                             std::to_string(best.x) + ", has " + std::to_string(size.x));
        if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) TreeItemFaults(tree, id, faults);
        if (auto* list = dynamic_cast<wxListCtrl*>(w); list != nullptr && list->InReportView()) {
            for (int col = 0; col < list->GetColumnCount(); ++col) {
                if (!ColumnHoldsText(list, col)) continue;
                const int needed = NeededColumnWidth(list, col);
                if (list->GetColumnWidth(col) < needed)
                    faults.push_back(id + ": column " + std::to_string(col) + " is " +
                                     std::to_string(list->GetColumnWidth(col)) + " wide, its texts need " +
                                     std::to_string(needed));
            }
        }
    }
    if (shown.empty()) faults.push_back(xrcFile + ": no control of the template is shown");
    // Two controls of one parent overlap unless one lies inside the other, a group box, within
    // its border and below its title.
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const auto& [idA, a] = shown[i];
            const auto& [idB, b] = shown[j];
            if (a->GetParent() != b->GetParent() || !a->GetRect().Intersects(b->GetRect())) continue;
            auto* boxA = dynamic_cast<wxStaticBox*>(a);
            auto* boxB = dynamic_cast<wxStaticBox*>(b);
            if ((boxA != nullptr && GroupInterior(boxA).Contains(b->GetRect())) ||
                (boxB != nullptr && GroupInterior(boxB).Contains(a->GetRect())))
                continue;
            if (boxA != nullptr || boxB != nullptr) {
                const bool aIsBox = boxA != nullptr;
                const std::string& boxId = aIsBox ? idA : idB;
                wxStaticBox* box = aIsBox ? boxA : boxB;
                wxWindow* other = aIsBox ? b : a;
                faults.push_back((aIsBox ? idB : idA) + ": " + Describe(other->GetRect()) +
                                 " meets the border or title of the group box " + boxId + " " +
                                 Describe(box->GetRect()) + " (its inside is " +
                                 Describe(GroupInterior(box)) + ")");
            } else {
                faults.push_back(idA + " " + Describe(a->GetRect()) + " and " + idB + " " +
                                 Describe(b->GetRect()) + " overlap");
            }
        }
    }
    return faults;
}

}  // namespace vt_test
