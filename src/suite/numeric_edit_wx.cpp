#include "suite/numeric_edit_wx.h"

#include <wx/textctrl.h>

#include "platform/text_codec.h"
#include "suite/numeric_edit.h"
#include "suite/shared_helpers.h"

bool CheckNumericEdit(wxTextCtrl* edit, float upper, float lower, bool zeroAllowed, bool writeBack,
                      float* value, const char* format, const char* prefix) {
    if (!edit) return false;
    std::string text = vt::Utf8ToCp1252(edit->GetValue().utf8_string());
    NumericEditCheck check =
        CheckNumericText(text, upper, lower, zeroAllowed, writeBack, value, format, prefix);
    if (check.accepted) return true;
    if (check.writeBack) edit->ChangeValue(wxString::FromUTF8(vt::Cp1252ToUtf8(*check.writeBack)));
    if (check.message) ShowErrorBox(edit, "%s", check.message->c_str());
    return false;
}
