/*
 * Builds open-file dialogs whose filter has first been put into this platform's pattern form.
 */
#include "suite/file_dialog_wx.h"

#include "suite/file_search.h"

namespace vt {

std::unique_ptr<wxFileDialog> MakeOpenFileDialog(wxWindow* owner, std::string_view wildcard) {
    // The dialog needs the native form, for example "Data|*.*;*.dat" becomes "Data|*;*.dat".
    const std::string pattern = NativeFileWildcard(wildcard);
    return std::make_unique<wxFileDialog>(owner, wxString(), wxString(), wxString(),
                                          wxString::FromUTF8(pattern.data(), pattern.size()),
                                          wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

std::optional<std::string> ChooseFileToOpen(wxWindow* owner, std::string_view wildcard) {
    const std::unique_ptr<wxFileDialog> dialog = MakeOpenFileDialog(owner, wildcard);
    // Any result but OK, such as cancel, gives nullopt.
    if (dialog->ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dialog->GetPath().fn_str());
}

}  // namespace vt
