/*
 * Applies CheckNumericText to a wx text control, and writes any write-back text and error box that
 * it returns back to the control.
 */
#include "suite/numeric_edit_wx.h"

#include <wx/textctrl.h>

#include "platform/text_codec_wx.h"
#include "suite/numeric_edit.h"
#include "suite/shared_helpers.h"

bool CheckNumericEdit(wxTextCtrl* edit, float upper, float lower, bool zeroAllowed, bool writeBack,
                      float* value, const char* format, const char* prefix) {
    if (!edit) return false;
    std::string text = vt::FromWx(edit->GetValue());
    NumericEditCheck check =
        CheckNumericText(text, upper, lower, zeroAllowed, writeBack, value, format, prefix);
    if (check.accepted) return true;
    // ChangeValue replaces the text without sending a text-change event.
    if (check.writeBack) edit->ChangeValue(vt::ToWx(*check.writeBack));
    // The message goes through "%s", so any percent signs in it are shown as they are.
    if (check.message) ShowErrorBox(edit, "%s", check.message->c_str());
    return false;
}
