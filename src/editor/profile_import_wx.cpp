/*
 * Binds the generic import actions to wx: a picker factory that wraps the view's picker control,
 * and a file chooser with an all-files filter.
 */
#include "editor/profile_import_wx.h"

#include "editor/date_picker_wx.h"
#include "suite/dialog_view_wx.h"
#include "suite/file_dialog_wx.h"

namespace editor {

CDataProfileImportDlg::PickerFactory WxPickerFactory() {
    return [](vt::IDialogView& view, int control) -> std::unique_ptr<IDateTimePicker> {
        // A view that is not the wx one, or that lacks the control, yields null, and the dialog
        // then keeps its windowless picker.
        auto* wxView = dynamic_cast<vt::CDialogViewWx*>(&view);
        wxWindow* window = wxView != nullptr ? wxView->Control(control) : nullptr;
        if (window == nullptr) return nullptr;
        return std::make_unique<CDateTimePickerWx>(window);
    };
}

ProfilePageActions MakeProfileImportActionsWx(CAlarmConfig& model, const CTypeImageList* images,
                                              wxWindow* owner) {
    ProfileImportSetup setup;
    setup.owner = owner;
    setup.pickerFactory = WxPickerFactory();
    setup.chooseAsciiFile = [owner]() { return vt::ChooseFileToOpen(owner, "*.*"); };
    return MakeProfileImportActions(model, images, std::move(setup));
}

}  // namespace editor
