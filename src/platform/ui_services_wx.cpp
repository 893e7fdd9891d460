// The wx message boxes behind the UI services.
#include "platform/ui_services_wx.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/window.h>
// The generic box needs the message dialog's base first.
#include <wx/generic/msgdlgg.h>

#include "platform/text_codec_wx.h"

namespace vt {

std::unique_ptr<wxGenericMessageDialog> MakeMessageDialog(void* owner, const std::string& text,
                                                          const std::string& caption, BoxIcon icon,
                                                          BoxButtons buttons) {
    long style = wxCENTRE;
    switch (buttons) {
        case BoxButtons::Ok: style |= wxOK; break;
        case BoxButtons::OkCancel: style |= wxOK | wxCANCEL; break;
        case BoxButtons::OkCancelKeep: style |= wxOK | wxCANCEL | wxCANCEL_DEFAULT; break;
        case BoxButtons::YesNo: style |= wxYES_NO; break;
        case BoxButtons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
        case BoxButtons::RetryCancel: style |= wxOK | wxCANCEL; break;
    }
    switch (icon) {
        case BoxIcon::Error: style |= wxICON_ERROR; break;
        case BoxIcon::Warning: style |= wxICON_WARNING; break;
        case BoxIcon::Information: style |= wxICON_INFORMATION; break;
        case BoxIcon::Question: style |= wxICON_QUESTION; break;
        case BoxIcon::None: style |= wxICON_NONE; break;
    }
    auto dlg = std::make_unique<wxGenericMessageDialog>(static_cast<wxWindow*>(owner), ToWx(text),
                                                        ToWx(caption), style);
    if (buttons == BoxButtons::RetryCancel) dlg->SetOKCancelLabels("Retry", "Cancel");
    // wx's own box makes OK its default button whatever the style asks; its buttons exist once
    // it is shown.
    if (buttons == BoxButtons::OkCancelKeep)
        dlg->Bind(wxEVT_INIT_DIALOG, [box = dlg.get()](wxInitDialogEvent& event) {
            event.Skip();
            if (auto* cancel = dynamic_cast<wxButton*>(box->FindWindow(wxID_CANCEL))) {
                cancel->SetDefault();
                cancel->SetFocus();
            }
        });
    return dlg;
}

BoxAnswer WxUiServices::MessageBox(void* owner, const std::string& text, const std::string& caption,
                                   BoxIcon icon, BoxButtons buttons) {
    const auto dlg = MakeMessageDialog(owner, text, caption, icon, buttons);
    switch (dlg->ShowModal()) {
        case wxID_OK: return buttons == BoxButtons::RetryCancel ? BoxAnswer::Retry : BoxAnswer::Ok;
        case wxID_YES: return BoxAnswer::Yes;
        case wxID_NO: return BoxAnswer::No;
        default: return BoxAnswer::Cancel;
    }
}

}  // namespace vt
