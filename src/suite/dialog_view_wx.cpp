/*
 * Loads a dialog's template from the compiled XRC resources as a modal dialog, as a panel, or as a
 * page made from a dialog template, and serves the logic's IDialogView over the loaded controls.
 * Each control is found by its template number, with OK and Cancel found by wx's stock ids. The
 * control events are bound once on the top window and routed through OnEvent to the logic, while
 * each edit reports its own focus loss. The expected order is construct, Initialise (words, then
 * the logic's own initialisation, then centring), then RunModal; EndDialog records a result and
 * posts the end. Texts pass through ToWx and FromWx, multi-line edits also convert their line
 * breaks, and report-list columns are widened after each filling.
 */
#include "suite/dialog_view_wx.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/text_codec_wx.h"
#include "suite/dib_bitmap.h"
#include "suite/hyperlink_ctrl.h"
#include "suite/picture_combo_box_wx.h"
#include "suite/type_image_list_wx.h"
#include "suite/word_table.h"

// Made by wxrc from res/*.xrc (cmake: vt_xrc_library).
void VtInitXrcResources();

namespace vt {

namespace {

// The standard buttons are wx's stock ids in the loaded dialog, so that Enter, Escape and the
// close box behave as on any dialog; the logic knows them by their template numbers.
constexpr std::array<std::pair<int, int>, 2> kStockIds = {{{kIdOk, wxID_OK}, {kIdCancel, wxID_CANCEL}}};

// Maps a template number to a wx id: OK (1) becomes wxID_OK, Cancel (2) becomes wxID_CANCEL, and
// any other number is used as its own id.
int WxId(int control) {
    for (auto [number, id] : kStockIds)
        if (number == control) return id;
    return control;
}

// The inverse of WxId: wxID_OK gives back 1, and ids not in the table pass through unchanged, so a
// control's wx id equals its template number.
int ControlNumber(int wxId) {
    for (auto [number, id] : kStockIds)
        if (id == wxId) return number;
    return wxId;
}

// True for 0..count-1; with a count of 0 no index is in range.
bool InRange(int index, int count) {
    return index >= 0 && index < count;
}

// A tree item's value for the logic.
struct TreeData final : wxTreeItemData {
    // Handed to AddRoot or AppendItem, after which the tree owns it; GetItemData reads the logic's
    // value back from it.
    explicit TreeData(std::intptr_t v) : value(v) {}
    std::intptr_t value;
};

// Only the root and its direct children count, with recursion off: a root with three children
// gives 4, and a tree without a root gives 0.
int TreeItemCount(const wxTreeCtrl& tree) {
    const wxTreeItemId root = tree.GetRootItem();
    return root.IsOk() ? 1 + static_cast<int>(tree.GetChildrenCount(root, false)) : 0;
}

// A tree's items by index: 0 the root, then the root's children in order.
wxTreeItemId TreeItemAt(const wxTreeCtrl& tree, int index) {
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk() || index < 0) return {};
    if (index == 0) return root;
    wxTreeItemIdValue cookie;
    // i counts from 1 because index 0 is the root, so index 2 is the second child; an index past
    // the last child falls out of the loop as an invalid id.
    int i = 1;
    for (wxTreeItemId c = tree.GetFirstChild(root, cookie); c.IsOk();
         c = tree.GetNextChild(root, cookie), ++i)
        if (i == index) return c;
    return {};
}

int TreeIndexOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    // Each step walks the children again through TreeItemAt. An invalid item, such as the
    // selection of a tree with nothing selected, matches no index and answers -1.
    for (int i = 0, count = TreeItemCount(tree); i < count; ++i)
        if (TreeItemAt(tree, i) == item) return i;
    return -1;
}

// A dialog's template made a panel: the template's node copied under another name with the
// panel's class, loaded once. A page has no title of its own.
wxPanel* LoadPageTemplate(wxWindow* parent, const char* name) {
    wxXmlResource* resources = wxXmlResource::Get();
    const wxString pageName = wxString("page_") + name;
    // The page resource is built at most once per template; later calls find "page_<name>" already
    // registered and only load a new panel from it.
    if (resources->GetResourceNode(pageName) == nullptr) {
        const wxXmlNode* node = resources->GetResourceNode(name);
        if (node == nullptr) return nullptr;
        // The edits go to the copy, which becomes a wxPanel named "page_<name>"; the template
        // under its own name is not touched here.
        auto* copy = new wxXmlNode(*node);
        copy->DeleteAttribute("class");
        copy->AddAttribute("class", "wxPanel");
        copy->DeleteAttribute("name");
        copy->AddAttribute("name", pageName);
        // A dialog's title and centering have no meaning for a panel, so they are dropped. next is
        // read before the removal because the deleted child can no longer be asked for it.
        for (wxXmlNode* child = copy->GetChildren(); child != nullptr;) {
            wxXmlNode* next = child->GetNext();
            if (child->GetName() == "title" || child->GetName() == "centered") {
                copy->RemoveChild(child);
                delete child;
            }
            child = next;
        }
        // The copy is wrapped in a resource root so that it can be registered with the XRC
        // resources as a document under the page's name.
        auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "resource");
        root->AddAttribute("xmlns", "http://www.wxwidgets.org/wxxrc");
        root->AddAttribute("version", "2.5.3.0");
        root->AddChild(copy);
        auto* doc = new wxXmlDocument;
        doc->SetRoot(root);
        // On failure this answers null, and the constructor then returns without a window.
        if (!resources->LoadDocument(doc, pageName)) return nullptr;
    }
    auto* panel = new wxPanel;
    // Each call makes a new panel from the registered page resource; when loading fails the empty
    // panel is deleted and null is answered.
    if (!resources->LoadPanel(panel, parent, pageName)) {
        delete panel;
        return nullptr;
    }
    return panel;
}

// The program's texts break lines with CR LF, as the logger's comments do; a multi-line edit
// on screen breaks them with LF alone.
std::string ToScreenLines(std::string_view text) {
    // Drops each CR that is directly followed by LF: "a\r\nb" becomes "a\nb", while a lone CR, or
    // a CR at the end, stays.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Puts a CR before each LF that lacks one: "a\nb" becomes "a\r\nb", and "a\r\nb" stays as it is,
// so a text that already has CR LF is not doubled.
std::string FromScreenLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Paints for the logic into the DC of a single OnPaint and lives only for that call; pictures come
// from the view's LoadPicture store.
class WxPainter final : public IDialogPainter {
public:
    WxPainter(wxDC& dc, const CDialogViewWx& view) : dc_(dc), view_(view) {}
    void DrawText(int x, int y, std::string_view text, const FontSpec& font, Rgb colour) override {
        // wxSize(0, height) asks for a font of the given pixel height and leaves the width to wx.
        wxFont f(wxFontInfo(wxSize(0, font.height)).FaceName(font.face).Bold(font.bold));
        dc_.SetFont(f);
        // Transparent text so the titles are drawn over whatever is already painted behind them.
        dc_.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc_.SetTextForeground(wxColour(colour.red, colour.green, colour.blue));
        dc_.DrawText(ToWx(text), x, y);
    }
    void DrawPicture(const std::string& file, int x, int y, const ControlRect& within) override {
        const CDibBitmap* bmp = view_.Picture(file);
        // A file that was never loaded through LoadPicture is skipped without drawing anything.
        if (bmp == nullptr) return;
        // The clipper limits drawing to `within` until it goes out of scope at the end of the
        // call.
        wxDCClipper clip(dc_, wxRect(within.x, within.y, within.width, within.height));
        dc_.DrawBitmap(*bmp, x, y);
    }

private:
    wxDC& dc_;
    const CDialogViewWx& view_;
};

// Templates give buttons, check boxes and radio buttons the heights of another platform's
// controls; the theme here may need a few pixels more to draw them and their text whole. Such
// a control grows to its best height about its middle, so it keeps its place in the layout.
void GrowToBestHeights(wxWindow* root) {
    // A depth-first walk over every window under root, using an explicit stack.
    std::vector<wxWindow*> todo{root};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
        if (dynamic_cast<wxButton*>(w) == nullptr && dynamic_cast<wxCheckBox*>(w) == nullptr &&
            dynamic_cast<wxRadioButton*>(w) == nullptr)
            continue;
        const wxRect r = w->GetRect();
        const int best = w->GetBestSize().GetHeight();
        // Example: a 23-pixel button whose best height is 27 grows by 4 and moves up by 2, so its
        // middle stays where it was; a control already tall enough is left alone.
        if (best > r.height) w->SetSize(r.x, r.y - (best - r.height) / 2, r.width, best);
    }
}

// A report list's columns get their widths from the logic, made for another platform's font;
// a column whose header or texts need more room is widened to fit them. What the widening
// adds beyond the list's width is taken back from columns with room to spare, so the list
// stays as wide as the logic made it where it can. A column the logic made 0 wide stays hidden.
void WidenColumnsToTheirTexts(wxListCtrl* list) {
    const int count = list->GetColumnCount();
    std::vector<int> given(static_cast<std::size_t>(count)), needed(given.size());
    for (int column = 0; column < count; ++column) {
        const auto c = static_cast<std::size_t>(column);
        given[c] = list->GetColumnWidth(column);
        if (given[c] <= 0) continue;
        // Autosizing to the header gives the header's need; when there are rows, autosizing to the
        // content is measured too and the larger value is kept. These calls resize the column,
        // which is why every width is set again at the end.
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        needed[c] = list->GetColumnWidth(column);
        if (list->GetItemCount() > 0) {
            list->SetColumnWidth(column, wxLIST_AUTOSIZE);
            needed[c] = std::max(needed[c], list->GetColumnWidth(column));
        }
    }
    std::vector<int> widths(given.size());
    int added = 0, total = 0, spare = 0;
    for (std::size_t c = 0; c < given.size(); ++c) {
        // A hidden column (0 wide or less) keeps its width, and every other column gets the larger
        // of given and needed. added is the total widening, total is the sum of the visible
        // widths, and spare is how much columns are wider than they need.
        widths[c] = given[c] <= 0 ? given[c] : std::max(given[c], needed[c]);
        added += widths[c] - given[c];
        total += std::max(widths[c], 0);
        spare += std::max(widths[c] - needed[c], 0);
    }
    // The amount given back is held to three limits: no more than the widening, no more than the
    // overflow past the list's client width, and no more than the spare room. When the list still
    // fits, excess is 0 or negative and nothing is taken.
    const int excess = std::min({added, total - list->GetClientSize().x, spare});
    int reclaim = excess;
    // spare is never 0 inside the loop: excess is at most spare, and the loop runs only while
    // reclaim is positive.
    for (std::size_t c = 0; c < widths.size() && reclaim > 0; ++c) {
        // Each column gives its share of the excess, rounded up, until it is all taken.
        const int room = std::max(widths[c] - needed[c], 0);
        // Example: with excess 10, spare 30 and two columns with room 20 and 10, the first gives
        // (200+29)/30 = 7 and the second min(10, 3, (100+29)/30 = 4) = 3, which makes 10.
        const int take = std::min({room, reclaim, (excess * room + spare - 1) / spare});
        widths[c] -= take;
        reclaim -= take;
    }
    for (int column = 0; column < count; ++column)
        list->SetColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

}  // namespace

void LoadDialogTemplates() {
    // The setup runs once per program run. The art, the XRC handlers and the picture combo boxes
    // are registered before the compiled resources are loaded.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    UseProgramArt();
    wxXmlResource::Get()->InitAllHandlers();
    UsePictureComboBoxes();
    VtInitXrcResources();
}

// Chooses how to load the template. With asPage, a template that is not a panel is turned into a
// page through LoadPageTemplate; a template that is a wxPanel loads as a panel; anything else
// loads as a dialog, and only then is dialog_ set. On any failure the constructor returns before
// the height fix and the event binding.
CDialogViewWx::CDialogViewWx(wxWindow* parent, CDialogLogic& logic, bool asPage) : logic_(logic) {
    LoadDialogTemplates();
    const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(logic.TemplateName());
    if (asPage && node != nullptr && node->GetAttribute("class") != "wxPanel") {
        wxPanel* page = LoadPageTemplate(parent, logic.TemplateName());
        if (page == nullptr) return;
        window_ = page;
    } else if (node != nullptr && node->GetAttribute("class") == "wxPanel") {
        auto* panel = new wxPanel;
        if (!wxXmlResource::Get()->LoadPanel(panel, parent, logic.TemplateName())) {
            delete panel;
            return;
        }
        window_ = panel;
    } else {
        auto* dialog = new wxDialog;
        if (!wxXmlResource::Get()->LoadDialog(dialog, parent, logic.TemplateName())) {
            delete dialog;
            return;
        }
        window_ = dialog_ = dialog;
    }
    GrowToBestHeights(window_);
    BindEvents();
}

CDialogViewWx::~CDialogViewWx() {
    // Timers are stopped first so that none of them fires into a view that is being torn down.
    for (auto& [id, timer] : timers_) timer->Stop();
    timers_.clear();
    // A child page may be gone with its parent already.
    if (wxWindow* w = window_) {
        w->Hide();
        delete w;
    }
}

// The top-level window around the view, so the boxes of a page are owned by the dialog that holds
// the page.
void* CDialogViewWx::Owner() const {
    return window_ != nullptr ? wxGetTopLevelParent(window_) : nullptr;
}

// Command events of the controls travel up to window_, so one binding per event type covers every
// control; OnEvent maps each id back to its template number.
void CDialogViewWx::BindEvents() {
    auto route = [this](const auto& type, ControlEvent kind) {
        window_->Bind(type, [this, kind](wxCommandEvent& e) { OnEvent(e, kind); });
    };
    route(wxEVT_BUTTON, ControlEvent::Clicked);
    route(wxEVT_CHECKBOX, ControlEvent::Clicked);
    route(wxEVT_RADIOBUTTON, ControlEvent::Clicked);
    route(wxEVT_TEXT, ControlEvent::TextChanged);
    route(wxEVT_LISTBOX, ControlEvent::SelectionChanged);
    route(wxEVT_CHOICE, ControlEvent::SelectionChanged);
    route(wxEVT_COMBOBOX, ControlEvent::SelectionChanged);
    route(wxEVT_LISTBOX_DCLICK, ControlEvent::DoubleClicked);
    window_->Bind(wxEVT_LIST_ITEM_SELECTED,
                  [this](wxListEvent& e) { OnEvent(e, ControlEvent::SelectionChanged); });
    window_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                  [this](wxListEvent& e) { OnEvent(e, ControlEvent::DoubleClicked); });
    window_->Bind(wxEVT_TREE_SEL_CHANGED,
                  [this](wxTreeEvent& e) { OnEvent(e, ControlEvent::SelectionChanged); });
    window_->Bind(wxEVT_TREE_ITEM_ACTIVATED,
                  [this](wxTreeEvent& e) { OnEvent(e, ControlEvent::DoubleClicked); });
    // The item under the pointer is selected before the logic hears of the click.
    window_->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
        if (auto* tree = dynamic_cast<wxTreeCtrl*>(e.GetEventObject()); tree != nullptr && e.GetItem().IsOk())
            tree->SelectItem(e.GetItem());
        OnEvent(e, ControlEvent::RightClicked);
    });
    // Only the user's change of tab: ChangeSelection sends none.
    window_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        // Skip lets the notebook's own handling of the change go on. The check reports only a
        // notebook that is itself this view's control with that number.
        e.Skip();
        if (e.GetEventObject() != nullptr && e.GetEventObject() == Control(ControlNumber(e.GetId())))
            OnEvent(e, ControlEvent::SelectionChanged);
    });
    if (dialog_ != nullptr)
        dialog_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { logic_.OnCancel(*this); });
    window_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    // Focus events do not travel up to the dialog: each edit reports its own.
    std::vector<wxWindow*> todo{window_};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
        if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
            edit->Bind(wxEVT_KILL_FOCUS, [this, edit](wxFocusEvent& e) {
                e.Skip();
                const int control = ControlNumber(edit->GetId());
                // control > 0 leaves out windows with wx's own negative ids. The EndedWith check
                // keeps focus losses that come after EndDialog away from the logic.
                if (control > 0 && EndedWith() == std::nullopt)
                    logic_.OnCommand(*this, control, ControlEvent::FocusLost);
            });
        }
    }
}

void CDialogViewWx::OnEvent(wxCommandEvent& event, ControlEvent kind) {
    // A click on OK or Cancel goes to OnOK or OnCancel instead of OnCommand. Any other event goes
    // to OnCommand only for a positive number, so events of window_ itself or of windows with
    // negative ids are dropped.
    const int control = ControlNumber(event.GetId());
    if (kind == ControlEvent::Clicked && control == kIdOk) return logic_.OnOK(*this);
    if (kind == ControlEvent::Clicked && control == kIdCancel) return logic_.OnCancel(*this);
    if (control > 0) logic_.OnCommand(*this, control, kind);
}

void CDialogViewWx::OnPaint() {
    // A paint DC is made in every paint handler, even when the logic draws nothing.
    wxPaintDC dc(window_);
    WxPainter painter(dc, *this);
    logic_.OnPaint(*this, painter);
}

wxWindow* CDialogViewWx::Control(int control) const {
    // The caption number, or a view without a window, answers window_ itself (null in the latter
    // case); any other number is looked up among window_'s descendants by its wx id.
    if (window_ == nullptr || control == kDialogCaption) return window_;
    return window_->FindWindow(WxId(control));
}

void CDialogViewWx::SetImageList(int control, wxImageList* images) {
    // The list is remembered even when it is null, so AddItem asks the logic for pictures only
    // once per control. SetImageList, unlike Assign, leaves the ownership with the caller.
    imageLists_[control] = images;
    if (auto* list = dynamic_cast<wxListCtrl*>(Control(control)))
        list->SetImageList(images, wxIMAGE_LIST_SMALL);
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(Control(control))) tree->SetImageList(images);
}

bool CDialogViewWx::Initialise(const CWordTable* words) {
    // A resizable dialog is laid out for its template's size and follows a larger one; at a
    // smaller one its controls would be cut or gone, so the template's size is its least.
    if (dialog_ != nullptr && dialog_->HasFlag(wxRESIZE_BORDER)) dialog_->SetMinSize(dialog_->GetSize());
    // Centring comes after the logic's initialisation, which may have changed what the dialog
    // holds.
    bool answer = InitialiseDialog(logic_, *this, words);
    if (dialog_ != nullptr) dialog_->Centre();
    return answer;
}

int CDialogViewWx::RunModal() {
    if (dialog_ == nullptr) return -1;  // a child page is never run on its own
    // runningModal_ marks the span of ShowModal, so PostEnd can tell a modal loop that is starting
    // from a dialog that is not being run.
    runningModal_ = true;
    const int result = dialog_->ShowModal();
    runningModal_ = false;
    return result;
}

bool CDialogViewWx::HasControl(int control) const {
    return control != kDialogCaption && Control(control) != nullptr;
}

void CDialogViewWx::SetText(int control, std::string_view text) {
    wxWindow* w = Control(control);
    if (w == nullptr) return;
    // Chooses by the kind of control. The window gets its title; edits and combo boxes take the
    // text through ChangeValue, which sends no change event; links take it as their label; other
    // controls use SetLabelText, so an & shows as itself.
    if (w == window_) return window_->SetLabel(ToWx(text));
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
        if (edit->IsMultiLine()) return edit->ChangeValue(ToWx(ToScreenLines(text)));
        // The limit holds what the user types. A longer text put in by the dialog is shown
        // whole, as the dialog's own check must see it: the edit would otherwise refuse all
        // of it and stay empty.
        if (auto limit = limits_.find(control);
            limit != limits_.end() && text.size() > static_cast<std::size_t>(limit->second)) {
            // SetMaxLength(0) removes the limit, and the stored limit is forgotten too, so typing
            // into this edit is unlimited from then on.
            edit->SetMaxLength(0);
            limits_.erase(limit);
        }
        return edit->ChangeValue(ToWx(text));
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(w)) return combo->ChangeValue(ToWx(text));
    if (auto* link = dynamic_cast<CHyperLink*>(w)) return link->SetLabel(ToWx(text));
    if (auto* c = dynamic_cast<wxControl*>(w)) return c->SetLabelText(ToWx(text));
    w->SetLabel(ToWx(text));
}

std::string CDialogViewWx::GetText(int control) const {
    wxWindow* w = Control(control);
    if (w == nullptr) return {};
    if (w == window_) return FromWx(window_->GetLabel());
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return edit->IsMultiLine() ? FromScreenLines(FromWx(edit->GetValue())) : FromWx(edit->GetValue());
    if (auto* combo = dynamic_cast<wxComboBox*>(w)) return FromWx(combo->GetValue());
    if (auto* link = dynamic_cast<CHyperLink*>(w)) return FromWx(link->GetLabel());
    if (auto* c = dynamic_cast<wxControl*>(w)) return FromWx(c->GetLabelText());
    return FromWx(w->GetLabel());
}

void CDialogViewWx::SetTextLimit(int control, int maxChars) {
    // Only edits take a limit; the number is kept so that SetText can lift it for a longer text
    // put in by the dialog.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(control))) {
        edit->SetMaxLength(maxChars);
        limits_[control] = maxChars;
    }
}

void CDialogViewWx::Enable(int control, bool enable) {
    if (wxWindow* w = Control(control)) w->Enable(enable);
}

bool CDialogViewWx::IsEnabled(int control) const {
    wxWindow* w = Control(control);
    return w != nullptr && w->IsEnabled();
}

void CDialogViewWx::Show(int control, bool show) {
    // The window itself is never shown or hidden through this, only its controls.
    if (wxWindow* w = Control(control); w != nullptr && w != window_) w->Show(show);
}

bool CDialogViewWx::IsShown(int control) const {
    wxWindow* w = Control(control);
    return w != nullptr && w->IsShown();
}

void CDialogViewWx::SetCheck(int control, bool checked) {
    // Only check boxes and radio buttons respond; any other control is left as it is, and GetCheck
    // answers false for it.
    wxWindow* w = Control(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) box->SetValue(checked);
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) radio->SetValue(checked);
}

bool CDialogViewWx::GetCheck(int control) const {
    wxWindow* w = Control(control);
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(w)) return radio->GetValue();
    return false;
}

void CDialogViewWx::ClearItems(int control) {
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w)) book->DeleteAllPages();
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) tree->DeleteAllItems();
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) list->DeleteAllItems();
    // wxItemContainer covers list boxes, choices and combo boxes.
    if (auto* items = dynamic_cast<wxItemContainer*>(w)) items->Clear();
}

int CDialogViewWx::AddItem(int control, std::string_view text, int image, std::intptr_t data) {
    wxWindow* w = Control(control);
    auto found = imageLists_.find(control);
    if (found == imageLists_.end()) {
        // The logic's own pictures for the control, attached with its first item. wx takes the
        // list as non-const but only draws from it.
        SetImageList(control, const_cast<CTypeImageList*>(logic_.ItemImages(control)));
        found = imageLists_.find(control);
    }
    // found is always valid here, because the branch above stores an entry even when the logic has
    // no pictures.
    wxImageList* images = found->second;
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) {
        // Without a picture list the image code is dropped to -1.
        const int picture = images != nullptr ? image : -1;
        const wxTreeItemId root = tree->GetRootItem();
        // The first item becomes the root at index 0. Later items are appended as children, and
        // the root is expanded so they show; the answer counts the root, so the first child is 1.
        if (!root.IsOk()) {
            tree->AddRoot(ToWx(text), picture, picture, new TreeData(data));
            return 0;
        }
        tree->AppendItem(root, ToWx(text), picture, picture, new TreeData(data));
        tree->Expand(root);
        return TreeItemCount(*tree) - 1;
    }
    if (auto* book = dynamic_cast<wxNotebook*>(w)) {
        // A tab is an empty page of the tab control; what it shows is placed into it by the
        // tab control's owner. The item's data rides on that page.
        auto* page = new wxPanel(book);
        page->SetClientData(reinterpret_cast<void*>(data));
        book->AddPage(page, ToWx(text), false);
        return static_cast<int>(book->GetPageCount()) - 1;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
        // A list without columns gets one as wide as its client area, so that its items show in
        // report view.
        if (list->GetColumnCount() == 0)
            list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, list->GetClientSize().x);
        // A picture index without a picture list is an error to wx: such a list shows text only.
        long row = list->InsertItem(list->GetItemCount(), ToWx(text), images != nullptr ? image : -1);
        list->SetItemPtrData(row, static_cast<wxUIntPtr>(data));
        FitColumnsLater(list);
        return static_cast<int>(row);
    }
    if (auto* combo = dynamic_cast<wxBitmapComboBox*>(w)) {
        // A picture combo box takes a bitmap for each item, taken from the picture list by image
        // code.
        wxBitmap picture = images != nullptr && image >= 0 ? images->GetBitmap(image) : wxNullBitmap;
        return combo->Append(ToWx(text), picture, reinterpret_cast<void*>(data));
    }
    if (auto* items = dynamic_cast<wxItemContainer*>(w))
        return items->Append(ToWx(text), reinterpret_cast<void*>(data));
    return -1;
}

int CDialogViewWx::GetItemCount(int control) const {
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w)) return static_cast<int>(book->GetPageCount());
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) return TreeItemCount(*tree);
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) return list->GetItemCount();
    if (auto* items = dynamic_cast<wxItemContainer*>(w)) return static_cast<int>(items->GetCount());
    return 0;
}

std::string CDialogViewWx::GetItemText(int control, int index) const {
    // GetItemCount answers 0 for a control of no item kind, so reaching the last line means w is
    // an item container.
    if (!InRange(index, GetItemCount(control))) return {};
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w)) return FromWx(book->GetPageText(index));
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) return FromWx(tree->GetItemText(TreeItemAt(*tree, index)));
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) return FromWx(list->GetItemText(index));
    return FromWx(dynamic_cast<wxItemContainer*>(w)->GetString(index));
}

std::intptr_t CDialogViewWx::GetItemData(int control, int index) const {
    if (!InRange(index, GetItemCount(control))) return 0;
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w))
        return reinterpret_cast<std::intptr_t>(book->GetPage(index)->GetClientData());
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) {
        auto* data = dynamic_cast<TreeData*>(tree->GetItemData(TreeItemAt(*tree, index)));
        return data != nullptr ? data->value : 0;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(w))
        return static_cast<std::intptr_t>(list->GetItemData(index));
    return reinterpret_cast<std::intptr_t>(dynamic_cast<wxItemContainer*>(w)->GetClientData(index));
}

void CDialogViewWx::SetItemColour(int control, int index, Rgb colour) {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list != nullptr && InRange(index, list->GetItemCount()))
        list->SetItemTextColour(index, wxColour(colour.red, colour.green, colour.blue));
}

void CDialogViewWx::SetSelection(int control, int index) {
    const int count = GetItemCount(control);
    // -1 clears the selection; any other index outside the items is ignored.
    if (index != -1 && !InRange(index, count)) return;
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w)) {
        // A notebook keeps a page shown, so -1 does nothing here. ChangeSelection sends no
        // page-change event, so the logic hears nothing of its own choice.
        if (index >= 0) book->ChangeSelection(index);
        return;
    }
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) {
        if (index < 0)
            tree->UnselectAll();
        else
            tree->SelectItem(TreeItemAt(*tree, index));
        return;
    }
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
        // Every selected row is cleared first, because a report list can hold several selected
        // rows.
        for (long row = -1; (row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        if (index >= 0) {
            // The row is also focused and scrolled into view.
            list->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            list->EnsureVisible(index);
        }
        return;
    }
    if (auto* items = dynamic_cast<wxControlWithItems*>(w))
        items->SetSelection(index < 0 ? wxNOT_FOUND : index);
}

int CDialogViewWx::GetSelection(int control) const {
    // Lists answer their first selected row. Every kind answers -1 when nothing is selected, and
    // so does an unknown control.
    wxWindow* w = Control(control);
    if (auto* book = dynamic_cast<wxNotebook*>(w)) return book->GetSelection();
    if (auto* tree = dynamic_cast<wxTreeCtrl*>(w)) return TreeIndexOf(*tree, tree->GetSelection());
    if (auto* list = dynamic_cast<wxListCtrl*>(w))
        return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    if (auto* items = dynamic_cast<wxControlWithItems*>(w)) return items->GetSelection();
    return -1;
}

void CDialogViewWx::SetColumns(int control, std::span<const ListColumn> columns) {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list == nullptr) return;
    // The old columns are removed. The logic's widths are used as given and widened once the list
    // has been filled.
    list->DeleteAllColumns();
    for (const ListColumn& column : columns)
        list->AppendColumn(ToWx(column.header), wxLIST_FORMAT_LEFT, column.width);
    FitColumnsLater(list);
}

void CDialogViewWx::FitColumnsLater(wxListCtrl* list) {
    // Once the logic has filled the list, after the event that fills it.
    if (!list->InReportView() || !columnsToFit_.insert(list->GetId()).second) return;
    // CallAfter runs the widening once the current event has been handled.
    list->CallAfter([this, list] {
        columnsToFit_.erase(list->GetId());
        WidenColumnsToTheirTexts(list);
    });
}

void CDialogViewWx::SetItemColumnText(int control, int index, int column, std::string_view text) {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list == nullptr || index < 0 || index >= list->GetItemCount() || column < 0 ||
        column >= list->GetColumnCount())
        return;
    list->SetItem(index, column, ToWx(text));
    FitColumnsLater(list);
}

std::string CDialogViewWx::GetItemColumnText(int control, int index, int column) const {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list == nullptr || index < 0 || index >= list->GetItemCount() || column < 0 ||
        column >= list->GetColumnCount())
        return {};
    return FromWx(list->GetItemText(index, column));
}

void CDialogViewWx::SetItemBold(int control, int index, bool bold) {
    auto* tree = dynamic_cast<wxTreeCtrl*>(Control(control));
    if (tree != nullptr && InRange(index, TreeItemCount(*tree)))
        tree->SetItemBold(TreeItemAt(*tree, index), bold);
}

int CDialogViewWx::PopupMenu(int control, std::span<const MenuItem> items) {
    wxWindow* w = Control(control);
    if (w == nullptr || items.empty()) return 0;
    wxMenu menu;
    // An item without a text is left out: a menu item needs a label.
    for (const MenuItem& item : items)
        if (!item.text.empty()) menu.Append(item.command, ToWx(item.text));
    if (menu.GetMenuItemCount() == 0) return 0;
    // This blocks until the user picks an item or dismisses the menu; a dismissal (wxID_NONE)
    // becomes 0, the header's "none".
    const int chosen = w->GetPopupMenuSelectionFromUser(menu);
    return chosen == wxID_NONE ? 0 : chosen;
}

void CDialogViewWx::SetItemChecked(int control, int index, bool checked) {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list == nullptr || index < 0 || index >= list->GetItemCount()) return;
    // Check boxes are switched on at the first SetItemChecked; until then IsItemChecked answers
    // false.
    if (!list->HasCheckBoxes()) list->EnableCheckBoxes(true);
    list->CheckItem(index, checked);
}

bool CDialogViewWx::IsItemChecked(int control, int index) const {
    auto* list = dynamic_cast<wxListCtrl*>(Control(control));
    if (list == nullptr || index < 0 || index >= list->GetItemCount() || !list->HasCheckBoxes()) return false;
    return list->IsItemChecked(index);
}

void CDialogViewWx::SetFocus(int control) {
    if (wxWindow* w = Control(control)) w->SetFocus();
}

void CDialogViewWx::SetDefaultButton(int control) {
    if (auto* button = dynamic_cast<wxButton*>(Control(control))) button->SetDefault();
}

void CDialogViewWx::SetLinkTarget(int control, std::string_view url) {
    wxWindow* w = Control(control);
    if (w == nullptr) return;
    auto* link = dynamic_cast<CHyperLink*>(w);
    // A text that is not yet a link is taken over by a new CHyperLink through SubclassDlgItem,
    // using the same wx id and parent. When that fails the new link is deleted and the text stays
    // unlinked.
    if (link == nullptr) {
        link = new CHyperLink;
        if (!link->SubclassDlgItem(WxId(control), w->GetParent())) {
            delete link;
            return;
        }
    }
    link->SetURL(std::string(url));
}

ControlRect CDialogViewWx::GetControlRect(int control) const {
    wxWindow* w = Control(control);
    // window_ itself and unknown controls answer an empty rectangle.
    if (w == nullptr || w == window_) return {};
    wxPoint at = w->GetPosition();
    // The positions of the parents between the control and window_ are added, each with its client
    // origin. Example: a control at (5,8) in a panel at (10,20) with client origin (0,0) reports
    // (15,28).
    for (wxWindow* p = w->GetParent(); p != nullptr && p != window_; p = p->GetParent())
        at += p->GetPosition() + p->GetClientAreaOrigin();
    wxSize size = w->GetSize();
    return {at.x, at.y, size.x, size.y};
}

void CDialogViewWx::SetPicture(int control, int icon) {
    auto* picture = dynamic_cast<wxStaticBitmap*>(Control(control));
    if (picture == nullptr) return;
    static constexpr int kSizes[] = {48, 32, 16};
    const wxSize room = picture->GetSize();
    // Tries 48, 32 and then 16 pixels; the first size that fits both dimensions and loads is
    // shown. A 40x40 control skips 48 and gets 32, and a control smaller than 16 gets nothing.
    for (int size : kSizes) {
        if (size > room.x || size > room.y) continue;
        const wxBitmap bitmap = LoadIconPicture(icon, size);
        if (!bitmap.IsOk()) continue;
        picture->SetBitmap(bitmap);
        return;
    }
}

bool CDialogViewWx::LoadPicture(const std::string& file) {
    auto picture = std::make_unique<CDibBitmap>();
    // A failed load leaves any earlier picture of the file in place; a successful one replaces it.
    // Pictures stay for the view's life, for DrawPicture.
    if (picture->LoadFromFile(file.c_str(), nullptr) == 0) return false;
    pictures_[file] = std::move(picture);
    return true;
}

const CDibBitmap* CDialogViewWx::Picture(const std::string& file) const {
    auto found = pictures_.find(file);
    return found == pictures_.end() ? nullptr : found->second.get();
}

void CDialogViewWx::StartTimer(int timer, int millis) {
    // There is one wxTimer per timer number, made and bound on its first start; starting it again
    // restarts it with the new interval.
    auto& slot = timers_[timer];
    if (!slot) {
        slot = std::make_unique<wxTimer>();
        slot->Bind(wxEVT_TIMER, [this, timer](wxTimerEvent&) { logic_.OnTimer(*this, timer); });
    }
    slot->Start(millis);
}

void CDialogViewWx::StopTimer(int timer) {
    // An unknown timer number is ignored; a stopped timer is kept for a later StartTimer.
    if (auto found = timers_.find(timer); found != timers_.end()) found->second->Stop();
}

void CDialogViewWx::EndDialog(int result) {
    // Every timer is stopped so that no OnTimer follows the end. The recorded result also silences
    // the focus-loss reports, and then the end is posted.
    for (auto& [id, timer] : timers_) timer->Stop();
    endedWith_ = result;
    PostEnd();
}

// The end is carried out from the event loop. An end asked for before the modal loop has
// started (from initialisation) waits for it, so the run ends however early it was asked.
void CDialogViewWx::PostEnd() {
    if (dialog_ == nullptr) return;  // a child page ends with its parent
    // Three cases: a modal run in progress ends with the recorded result; a run marked as started
    // but not yet modal tries again on the next turn of the loop; otherwise the dialog is only
    // hidden.
    dialog_->CallAfter([this] {
        if (dialog_->IsModal()) {
            dialog_->EndModal(*endedWith_);
        } else if (runningModal_) {
            PostEnd();
        } else {
            dialog_->Hide();
        }
    });
}

int RunDialogWx(wxWindow* parent, CDialogLogic& logic, const CWordTable* words) {
    // Covers the whole life of a modal dialog: loading, the words and initialisation, then the
    // modal run. It answers -1 when the template cannot be loaded, and the view with its window is
    // destroyed on return.
    CDialogViewWx view(parent, logic);
    if (!view.Valid()) return -1;
    view.Initialise(words);
    return view.RunModal();
}

BoxAnswer WxDialogUiServices::MessageBox(void* owner, const std::string& text, const std::string& caption,
                                         BoxIcon icon, BoxButtons buttons) {
    // Message boxes are handed unchanged to the held boxes_ service.
    return boxes_.MessageBox(owner, text, caption, icon, buttons);
}

int WxDialogUiServices::RunDialog(void* owner, CDialogLogic& dialog) {
    // Runs any logic as a modal dialog under the given native window, with the program's word
    // table.
    return RunDialogWx(static_cast<wxWindow*>(owner), dialog, g_wordTable);
}

}  // namespace vt
