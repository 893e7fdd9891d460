// The one way every dialog of the program reaches its controls: a small view keyed by the
// controls' numbers (the template's object names). A dialog's logic lives in a core class
// (CDialogLogic) that talks only to this view, so it runs headless against a fake view in
// tests and against the generic wx view in the program. Texts are the program's 8-bit
// (Windows-1252) texts; the view converts them where they reach the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vt {

// The standard buttons keep the numbers of the templates; the dialog's own caption is
// reached as control 0.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kDialogCaption = 0;

// What a control reports to the logic. An edit reports FocusLost when the user leaves it; a tree
// reports RightClicked after it selected the item under the pointer.
enum class ControlEvent { Clicked, TextChanged, SelectionChanged, DoubleClicked, FocusLost, RightClicked };

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A font of the painted titles: face, height in pixels and weight.
struct FontSpec {
    const char* face;
    int height;
    bool bold;
};

// A column of a report list: its header text and width in pixels.
struct ListColumn {
    std::string header;
    int width = 0;
};

// An item of a pop-up menu: the command it answers and its text.
struct MenuItem {
    int command = 0;
    std::string text;
};

struct ControlRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class IDialogView {
public:
    virtual ~IDialogView() = default;

    virtual bool HasControl(int control) const = 0;

    // Label, edit text or caption (control 0).
    virtual void SetText(int control, std::string_view text) = 0;
    virtual std::string GetText(int control) const = 0;
    // How many characters the user may type into an edit.
    virtual void SetTextLimit(int control, int maxChars) = 0;

    virtual void Enable(int control, bool enable) = 0;
    virtual bool IsEnabled(int control) const = 0;
    virtual void Show(int control, bool show) = 0;
    virtual bool IsShown(int control) const = 0;
    virtual void SetCheck(int control, bool checked) = 0;
    virtual bool GetCheck(int control) const = 0;

    // Items of a list, combo box, tab control or tree. `image` is an image code of the list's
    // image source (-1: none); `data` is the caller's value kept with the item. Answers the
    // index. A tree holds one root: its first item is the root, the later ones its children in
    // the order added.
    virtual void ClearItems(int control) = 0;
    virtual int AddItem(int control, std::string_view text, int image = -1, std::intptr_t data = 0) = 0;
    virtual int GetItemCount(int control) const = 0;
    virtual std::string GetItemText(int control, int index) const = 0;
    virtual std::intptr_t GetItemData(int control, int index) const = 0;
    virtual void SetItemColour(int control, int index, Rgb colour) = 0;
    // -1 selects nothing; an index outside the items is ignored.
    virtual void SetSelection(int control, int index) = 0;
    virtual int GetSelection(int control) const = 0;

    // Report lists: the columns replace the list's earlier ones; column 0 holds the item's
    // text, the others are set per row. Views without report lists ignore them.
    virtual void SetColumns(int /*control*/, std::span<const ListColumn> /*columns*/) {}
    virtual void SetItemColumnText(int /*control*/, int /*index*/, int /*column*/,
                                   std::string_view /*text*/) {}
    virtual std::string GetItemColumnText(int control, int index, int column) const {
        return column == 0 ? GetItemText(control, index) : std::string();
    }

    // Check boxes of a list's items (a list shows them once one is set); views without them
    // ignore the calls.
    virtual void SetItemChecked(int /*control*/, int /*index*/, bool /*checked*/) {}
    virtual bool IsItemChecked(int /*control*/, int /*index*/) const { return false; }
    // Shows an item in bold (a tree's root); views without the means ignore it.
    virtual void SetItemBold(int /*control*/, int /*index*/, bool /*bold*/) {}
    // Opens a pop-up menu at the pointer over the control and answers the command chosen (0:
    // none). Views without menus answer 0.
    virtual int PopupMenu(int /*control*/, std::span<const MenuItem> /*items*/) { return 0; }

    virtual void SetFocus(int control) = 0;
    virtual void SetDefaultButton(int control) = 0;
    // Makes a static text a link to `url` (http, https or mailto).
    virtual void SetLinkTarget(int control, std::string_view url) = 0;
    // The control's place in the dialog's client area.
    virtual ControlRect GetControlRect(int control) const = 0;

    // Shows icon number `icon` of the program's pictures in a picture control, at the largest
    // of its sizes that fits the control; views without pictures ignore it.
    virtual void SetPicture(int /*control*/, int /*icon*/) {}
    // Loads a picture file for painting; false when it cannot be loaded.
    virtual bool LoadPicture(const std::string& file) = 0;
    // Repeats OnTimer(timer) every `millis` until stopped or the dialog ends.
    virtual void StartTimer(int timer, int millis) = 0;
    virtual void StopTimer(int timer) = 0;

    // Ends the modal run with `result`. The end is posted, so it is safe from initialisation.
    virtual void EndDialog(int result) = 0;
    // The window that owns boxes shown by the dialog (a native pointer; null headless).
    virtual void* Owner() const = 0;
};

// Painting of titles and pictures over the dialog, in client coordinates.
class IDialogPainter {
public:
    virtual ~IDialogPainter() = default;
    virtual void DrawText(int x, int y, std::string_view text, const FontSpec& font, Rgb colour) = 0;
    // Draws a picture that LoadPicture loaded, at its own size from (x, y), showing only what
    // falls inside `within`.
    virtual void DrawPicture(const std::string& file, int x, int y, const ControlRect& within) = 0;
};

}  // namespace vt
