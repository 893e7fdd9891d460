#include "suite/picture_combo_box_wx.h"

#include <wx/xrc/xh_bmpcbox.h>
#include <wx/xrc/xmlres.h>

#ifdef __WXGTK__
int CPictureComboBox::GTKIMFilterKeypress(GdkEventKey* event) const {
    if (GetEntry() == nullptr) return wxWindow::GTKIMFilterKeypress(event);
    return wxBitmapComboBox::GTKIMFilterKeypress(event);
}
#endif

namespace {

// The resource handler of picture combo boxes, which makes each one a CPictureComboBox and then
// builds it (its style, its items, its selection) as the standard handler does.
class CPictureComboBoxXmlHandler final : public wxBitmapComboBoxXmlHandler {
public:
    wxObject* DoCreateResource() override {
        if (m_instance == nullptr && m_class == "wxBitmapComboBox") m_instance = new CPictureComboBox;
        return wxBitmapComboBoxXmlHandler::DoCreateResource();
    }
};

}  // namespace

namespace vt {

void UsePictureComboBoxes() {
    // Handlers are asked in order: this one comes before the standard one.
    wxXmlResource::Get()->InsertHandler(new CPictureComboBoxXmlHandler);
}

}  // namespace vt
