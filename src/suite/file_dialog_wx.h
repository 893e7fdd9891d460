// The file dialogs of the program: each is made here, with its pattern in the form this
// platform's dialogs read it (the suite's "*.*" for every file shows names without a dot too).
#pragma once

#include <wx/filedlg.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

// A dialog that opens an existing file, its list of files filtered by `wildcard` (the suite's
// form: "*.*", a list "a;b", or wx's "description|pattern|..." pairs).
std::unique_ptr<wxFileDialog> MakeOpenFileDialog(wxWindow* owner, std::string_view wildcard);

// Shows that dialog modally; the chosen file's path, nullopt when the user cancelled.
std::optional<std::string> ChooseFileToOpen(wxWindow* owner, std::string_view wildcard);

}  // namespace vt
