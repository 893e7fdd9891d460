// The profile page's import and copy buttons served by this program's dialogs: the data
// import, the ASCII import wizard on a chosen file and the copy dialog, each run over the
// page's window through the UI services.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "editor/profile_import_dialog.h"
#include "editor/profile_pages.h"

namespace editor {

struct ProfileImportSetup {
    void* owner = nullptr;
    // The data import's start-date picker (the wx dialogs bind their control).
    CDataProfileImportDlg::PickerFactory pickerFactory;
    // The file-open dialog of the ASCII import; nullopt when the user cancelled.
    std::function<std::optional<std::string>()> chooseAsciiFile;
};

ProfilePageActions MakeProfileImportActions(CAlarmConfig& model, const CTypeImageList* images,
                                            ProfileImportSetup setup);

// The day types the copy dialog's OK chose for `sourceDayType`, in order; nullopt on Cancel
// or for a source that is not a day type 0 to 6.
std::optional<std::vector<int>> ChooseCopyTargets(void* owner, int sourceDayType);

}  // namespace editor
