// The drop-down lists of the dialogs' templates: wx's picture combo box, whose read-only kind has
// no text entry under GTK. wx still hands every key that such a list gets to the input method of
// the entry it lacks, and GTK answers each key with criticals on the standard error. This list
// takes its keys as any control without an input method does: they go on to the list itself,
// whose arrow keys choose. A list that has an entry keeps the entry's input method.
#pragma once

#include <wx/bmpcbox.h>

class CPictureComboBox final : public wxBitmapComboBox {
public:
    CPictureComboBox() = default;

protected:
#ifdef __WXGTK__
    int GTKIMFilterKeypress(GdkEventKey* event) const override;
#endif
};

namespace vt {
// Makes every wxBitmapComboBox that a template names a CPictureComboBox. Once, after the
// resource system's own handlers are in place.
void UsePictureComboBoxes();
}  // namespace vt
