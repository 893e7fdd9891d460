// Texts of the suite (Windows-1252 bytes) to and from the strings that wx shows and edits.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vt {

inline wxString ToWx(std::string_view bytes) {
    return wxString::FromUTF8(Cp1252ToUtf8(bytes));
}

inline std::string FromWx(const wxString& s) {
    return Utf8ToCp1252(s.utf8_string());
}

}  // namespace vt
