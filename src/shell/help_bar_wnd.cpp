/*
 * Builds the help pane from a dialog template and puts a CHelpDocument's text, index and search
 * results into its text and list controls. A style table picks the font and colour of each help
 * line. A double-click on an index or result row maps it back to a text range; ShowRange
 * underlines that range in red after saving its style, and ClearHighlight puts the style back.
 * Widening and edge dragging go through CHelpPaneWidth, and each change of width ends in
 * ApplyLayout, which sets the pane's minimum width and places its controls.
 */
#include "shell/help_bar_wnd.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <utility>

#include "platform/text_codec_wx.h"
#include "suite/dialog_view_wx.h"
#include "suite/dib_bitmap.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_table.h"

namespace {

using vt::FromWx;
using vt::ToWx;

const wxColour kBackground(222, 240, 255);
const wxColour kPlainText(0, 60, 181);
const wxColour kHintText(128, 128, 128);
const wxColour kHighlight(255, 0, 0);

// How a line of one help style is drawn: its weight, its slant, a size scaled from the text
// control's starting point size, and blue or black text.
struct LineStyle {
    HelpStyle style;
    bool bold;
    bool italic;
    int scaleNum;  // height = default x scaleNum / scaleDen
    int scaleDen;
    bool blue;
};
// LoadHelpText looks a style up here, and a style missing from the table gets the last row. With a
// default of 10 points, a title is drawn at 10*3/2 = 15 points and other lines at 10*10/9 = 11
// (integer division).
constexpr std::array<LineStyle, 5> kLineStyles = {{
    {HelpStyle::Title, true, false, 3, 2, false},
    {HelpStyle::Bold, true, false, 10, 9, false},
    {HelpStyle::Italic, false, true, 10, 9, false},
    {HelpStyle::BoldItalic, true, true, 10, 9, false},
    {HelpStyle::Plain, false, false, 10, 9, true},
}};

// The pictures of the pane's buttons: hide, widen (restore once widened) and search.
constexpr int kHideIcon = 251;
constexpr int kWidenIcon = 252;
constexpr int kRestoreIcon = 253;
constexpr int kSearchIcon = 254;
// The width button starts on the widen picture; ToggleWidth swaps it for the restore picture while
// the pane is widened.
constexpr std::pair<int, int> kButtonIcons[] = {
    {CHelpBar::kHideButton, kHideIcon},
    {CHelpBar::kWidthButton, kWidenIcon},
    {CHelpBar::kSearchButton, kSearchIcon},
};

// Gives a report list its single column when it has none, at 11/12 of the list's client width; a
// 240-pixel list gets a 220-pixel column.
void FitColumn(wxListCtrl* list) {
    if (list->GetColumnCount() == 0) list->AppendColumn(wxString());
    list->SetColumnWidth(0, list->GetClientSize().x * 11 / 12);
    list->SetBackgroundColour(kBackground);
}

}  // namespace

CHelpBar::CHelpBar(wxWindow* frame, const std::string& title, const std::string& helpBaseName,
                   const std::string& indexCaption, const std::string& searchCaption,
                   const std::string& searchLabel, const std::string& hint, const std::string& noMatch)
    : title_(title), noMatch_(noMatch) {
    // Runs before LoadPanel, which reads the named panel from these templates.
    vt::LoadDialogTemplates();
    wxXmlResource::Get()->LoadPanel(this, frame, "panel414");
    SetId(kTemplateId);
    // The template must hold a control of each of these ids and types, because the casts are not
    // checked.
    tabs_ = static_cast<wxNotebook*>(FindWindow(kTabs));
    text_ = static_cast<wxTextCtrl*>(FindWindow(kText));
    searchEdit_ = static_cast<wxTextCtrl*>(FindWindow(kSearchEdit));
    index_ = static_cast<wxListCtrl*>(FindWindow(kIndexList));
    results_ = static_cast<wxListCtrl*>(FindWindow(kResultList));
    // The template's width is the narrow docked width: DockedWidth adds the extra width to it, and
    // ApplyLayout places nothing below it.
    baseWidth_ = GetSize().x;

    for (auto [button, icon] : kButtonIcons)
        static_cast<wxBitmapButton*>(FindWindow(button))->SetBitmap(LoadTypeIcon(icon));
    static_cast<wxStaticText*>(FindWindow(kSearchLabel))->SetLabelText(ToWx(searchLabel));
    tabs_->SetPageText(kIndexTab, ToWx(indexCaption));
    tabs_->SetPageText(kSearchTab, ToWx(searchCaption));
    FitColumn(index_);
    FitColumn(results_);
    // Each list fills its tab's page, as wide as the pane and within its height.
    for (wxListCtrl* list : {index_, results_}) {
        wxWindow* page = list->GetParent();
        page->Bind(wxEVT_SIZE, [list, page](wxSizeEvent& e) {
            // Deflate shrinks the page's client rectangle by 2x2 dialog units on each side; Skip
            // lets the page's own size handling run as well.
            list->SetSize(wxRect(page->GetClientSize()).Deflate(page->ConvertDialogToPixels(wxSize(2, 2))));
            e.Skip();
        });
    }
    text_->SetBackgroundColour(kBackground);
    // LoadHelpText scales each line style from this starting point size, so it must be read before
    // LoadHelpText runs.
    defaultHeight_ = text_->GetFont().GetPointSize();

    LoadHelpText(helpBaseName);
    ShowHint(hint);
    logo_ = std::make_unique<CDibBitmap>();
    // A logo that fails to load is dropped, and OnPaint then draws only the title.
    if (logo_->LoadFromFile("helpbarlogo.bmp", nullptr) == 0) logo_.reset();

    // ShowTab does nothing when the tab is already shown, and ChangeSelection sends no page-change
    // event, so this handler does not call itself again.
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) { ShowTab(e.GetSelection()); });
    index_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OnIndexActivated(e.GetIndex()); });
    results_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OnResultActivated(e.GetIndex()); });
    searchEdit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
    Bind(wxEVT_PAINT, &CHelpBar::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        ApplyLayout();
        e.Skip();
    });
    // Dragging the left edge: a press in the grip starts the drag and captures the mouse, motion
    // resizes, and a release or a lost capture ends it.
    Bind(wxEVT_LEFT_DOWN, &CHelpBar::OnMouseDown, this);
    Bind(wxEVT_MOTION, &CHelpBar::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &CHelpBar::OnMouseUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { width_.EndDrag(); });
}

CHelpBar::~CHelpBar() {
    // A window destroyed while it holds the mouse capture trips a toolkit assertion, so a drag
    // still under way gives the capture back first.
    if (HasCapture()) ReleaseMouse();
}

void CHelpBar::LoadHelpText(const std::string& helpBaseName) {
    document_.Load(helpBaseName, g_wordTable);
    // The old highlight is dropped without being restored, because the text it marked is replaced.
    highlight_ = {-1, 0};
    // ChangeValue sends no text-change event.
    text_->ChangeValue(ToWx(document_.Text()));
    for (const HelpLine& line : document_.Lines()) {
        const LineStyle* s = &kLineStyles.back();
        for (const LineStyle& candidate : kLineStyles)
            if (candidate.style == line.style) s = &candidate;
        wxFont font(wxFontInfo(defaultHeight_ * s->scaleNum / s->scaleDen)
                        .FaceName("Arial")
                        .Bold(s->bold)
                        .Italic(s->italic));
        text_->SetStyle(line.position, line.position + line.length,
                        wxTextAttr(s->blue ? kPlainText : *wxBLACK, kBackground, font));
    }
    index_->DeleteAllItems();
    for (const HelpIndexEntry& entry : document_.Index()) {
        long row = index_->InsertItem(index_->GetItemCount(), ToWx(entry.title));
        // The row's item data keeps the title's text position, so a double-click jumps there
        // without searching.
        index_->SetItemData(row, entry.position);
    }
    text_->ShowPosition(0);
}

void CHelpBar::ShowHint(const std::string& text) {
    results_->DeleteAllItems();
    // The hint is the list's only row, in grey; holdsResults_ false makes OnResultActivated ignore
    // it.
    long row = results_->InsertItem(0, ToWx(text));
    results_->SetItemTextColour(row, kHintText);
    holdsResults_ = false;
}

void CHelpBar::ClearHighlight() {
    if (highlight_.start >= 0)
        text_->SetStyle(highlight_.start, highlight_.start + highlight_.length, savedStyle_);
    highlight_ = {-1, 0};
}

void CHelpBar::ShowRange(HelpRange range, int linesAbove) {
    ClearHighlight();
    const long end = range.start + range.length;
    // A range outside the text is dropped after the old highlight is cleared, so nothing stays
    // marked.
    if (range.start < 0 || end > text_->GetLastPosition()) return;
    text_->GetStyle(range.start, savedStyle_);
    highlight_ = range;
    wxTextAttr marked(savedStyle_);
    marked.SetTextColour(kHighlight);
    marked.SetFontUnderlined(true);
    text_->SetStyle(range.start, end, marked);
    text_->ShowPosition(0);
    const int line = std::max(0, document_.LineOf(range.start) - linesAbove);
    text_->ShowPosition(text_->XYToPosition(0, line));
    text_->ShowPosition(range.start);
}

void CHelpBar::OnIndexActivated(long row) {
    if (row < 0 || row >= index_->GetItemCount()) return;
    const long position = static_cast<long>(index_->GetItemData(row));
    // The highlight spans as many characters as the index title has bytes.
    ShowRange({position, static_cast<long>(FromWx(index_->GetItemText(row)).size())}, 0);
}

void CHelpBar::OnResultActivated(long row) {
    if (!holdsResults_ || row < 0 || row >= results_->GetItemCount()) return;
    HelpSearchRow r{FromWx(results_->GetItemText(row)), static_cast<long>(results_->GetItemData(row))};
    // A match stands a third of the pane lower than the top line.
    const int linesAbove =
        r.IsHeading() ? 0 : text_->GetClientSize().y / std::max(1, text_->GetCharHeight()) / 3;
    // searchLength_ is the length of the term that was searched, not what the edit holds now.
    ShowRange(CHelpDocument::RangeOfResult(r, searchLength_), linesAbove);
}

void CHelpBar::Search() {
    const std::string what = FromWx(searchEdit_->GetValue());
    auto rows = document_.Search(what);
    // Otherwise the search tab is brought forward and the result list is refilled.
    if (!rows) return;  // nothing to look for
    ShowTab(kSearchTab);
    // Kept so that later double-clicks measure the range with the term that produced these rows.
    searchLength_ = what.size();
    results_->DeleteAllItems();
    holdsResults_ = true;
    for (const HelpSearchRow& r : *rows) {
        long row = results_->InsertItem(results_->GetItemCount(), ToWx(r.text));
        results_->SetItemData(row, r.data);
        results_->SetItemTextColour(row, *wxBLACK);
    }
    const int first = CHelpDocument::FirstMatchRow(*rows);
    // Without a match the rows are replaced by the no-match hint, and any earlier highlight is
    // removed.
    if (first < 0) {
        ShowHint(noMatch_);
        ClearHighlight();
        return;
    }
    // The first match is selected and shown at once, as if it had been double-clicked.
    results_->SetItemState(first, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    OnResultActivated(first);
}

bool CHelpBar::ToggleWidth() {
    // The new state comes from the parent's client width; the return value tells the caller
    // whether the pane is now widened.
    const bool widened = width_.ToggleWidth(GetParent()->GetClientSize().x);
    ApplyLayout();
    static_cast<wxBitmapButton*>(FindWindow(kWidthButton))
        ->SetBitmap(LoadTypeIcon(widened ? kRestoreIcon : kWidenIcon));
    return widened;
}

void CHelpBar::ShowTab(int tab) {
    // Tab numbers other than the two tabs are ignored.
    if (tab != kIndexTab && tab != kSearchTab) return;
    if (tabs_->GetSelection() != tab) tabs_->ChangeSelection(tab);
}

int CHelpBar::DockedWidth() const {
    return baseWidth_ + width_.ExtraWidth();
}

int CHelpBar::SmallestHeight() const {
    // The tabs whole and a few lines of the text under them.
    return tabs_->GetRect().GetBottom() + 4 + 4 * GetCharHeight();
}

void CHelpBar::ApplyLayout() {
    const wxSize want(DockedWidth(), -1);
    // Only a change of minimum width lays out the parent again. The parent's Layout resizes this
    // pane, whose size handler calls ApplyLayout once more, and the now-equal minimum stops that
    // second call there.
    if (GetMinSize().x != want.x) {
        SetMinSize(want);
        if (GetParent()->GetSizer() != nullptr) GetParent()->Layout();
    }
    const wxSize client = GetClientSize();
    // While the frame hands the pane a passing size below its own (as it does once while it is
    // first shown), the controls keep theirs: a control given no room complains to the toolkit.
    if (client.x < baseWidth_ || client.y < SmallestHeight()) return;
    const wxRect tabs = tabs_->GetRect();
    // The tabs keep their height and top, with their left margin repeated on the right.
    tabs_->SetSize(tabs.x, tabs.y, client.x - 2 * tabs.x, tabs.height);
    // The text fills the rest below the tabs with 2-pixel margins; a 300x400 client with tabs
    // ending at y 100 gives 296x297 at (2, 101).
    text_->SetSize(2, tabs.GetBottom() + 1, client.x - 4, client.y - tabs.GetBottom() - 3);
    wxWindow* hide = FindWindow(kHideButton);
    wxWindow* widen = FindWindow(kWidthButton);
    // The hide button sits 4 pixels from the right edge, and the width button 8 pixels to the left
    // of it.
    hide->Move(client.x - 4 - hide->GetSize().x, 2);
    widen->Move(hide->GetPosition().x - 8 - widen->GetSize().x, 2);
}

void CHelpBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxPoint logoAt = ConvertDialogToPixels(wxPoint(2, 2));
    const wxSize logoSize = ConvertDialogToPixels(wxSize(25, 24));
    // The title's x position below counts the logo box whether or not a logo loaded.
    if (logo_) dc.DrawBitmap(*logo_, logoAt);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 30)).FaceName("Arial").Bold()));
    const int x = logoAt.x + logoSize.x + 10;
    // The title is drawn white, then black one pixel up and to the left, so the white copy shows
    // as a shadow.
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(ToWx(title_), x, logoAt.y);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(ToWx(title_), x - 1, logoAt.y - 1);
}

void CHelpBar::OnMouseDown(wxMouseEvent& e) {
    // A press outside the grip is passed on for normal handling.
    if (!width_.BeginDrag(e.GetX(), e.GetY())) return e.Skip();
    SetCursor(wxCursor(wxCURSOR_SIZEWE));
    CaptureMouse();
}

void CHelpBar::OnMouseMove(wxMouseEvent& e) {
    // The resize cursor shows over the grip or during a drag; wxNullCursor puts back the default
    // cursor.
    SetCursor(e.GetX() < CHelpPaneWidth::kGripPixels || width_.Dragging() ? wxCursor(wxCURSOR_SIZEWE)
                                                                          : wxNullCursor);
    // The layout is redone only while the button is still down and only when DragTo reports a
    // change.
    if (width_.Dragging() && e.LeftIsDown() && width_.DragTo(e.GetX())) ApplyLayout();
}

void CHelpBar::OnMouseUp(wxMouseEvent& e) {
    // A release that ends no drag is passed on.
    if (!width_.Dragging()) return e.Skip();
    width_.EndDrag();
    if (HasCapture()) ReleaseMouse();
}
