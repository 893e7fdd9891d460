/*
 * Lets the user choose the folder of the logger database. The dialog opens on the program's data
 * folder, with a line describing the store last checked. OK reads the version of the named
 * folder's logger database before saving anything. Only a readable folder is written through
 * CConfigRewrite, and a composed data folder is switched off with it. A failed write ends the
 * dialog as cancelled.
 */
#include "suitelibs/database_path_dialog.h"

#include <cstdio>

#include "suite/record_store.h"
#include "suite/suite_config.h"
#include "suitelibs/config_rewrite.h"
#include "suitelibs/suite_settings_dialog.h"

namespace {

// The version x 100 of the logger database in `folder`; negative when there is none.
std::int32_t StoreVersionIn(const std::string& folder) {
    // Starts at -1, which Readable rejects and DescribeStore reports as no database.
    std::int32_t version = -1;
    std::int32_t current = CRecordStore::kCurrentVersion;
    std::uint8_t zone = 0;
    std::uint8_t location = 0;
    CRecordStore store(folder.c_str(), CRecordStore::kLoggerDb, false, false);
    store.ReadIndexHeader(&version, &current, &zone, &location, 0);
    return version;
}

// A version counts as readable from 0 up to the supported version, both included; any newer layout
// is refused.
bool Readable(std::int32_t version) {
    return version >= 0 && version <= CSuiteConfig::kSupportedVersion;
}

// Strips spaces only, at both ends: "  logs " gives "logs", and a text of spaces alone gives an
// empty text.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

CDatabasePathDlg::CDatabasePathDlg(const SuiteConfigRecord& current, std::int32_t storeVersion,
                                   std::string configPath)
    : current_(current), storeVersion_(storeVersion), configPath_(std::move(configPath)) {}

std::string CDatabasePathDlg::DescribeStore(std::int32_t storeVersion) {
    if (storeVersion < 0) return "No logger database was found in this folder.";
    if (Readable(storeVersion)) return "The logger database in this folder can be read.";
    char text[120];
    // Prints the version x 100 as major.minor with two minor digits, so 512 reads "5.12".
    std::snprintf(text, sizeof text,
                  "The logger database in this folder has layout %d.%02d, newer than %d.%02d.",
                  storeVersion / 100, storeVersion % 100, CSuiteConfig::kSupportedVersion / 100,
                  CSuiteConfig::kSupportedVersion % 100);
    return text;
}

bool CDatabasePathDlg::OnInitDialog(vt::IDialogView& view) {
    // One byte below the field size keeps room for the terminator that SetText requires.
    view.SetTextLimit(kFolderEdit, static_cast<int>(SuiteConfigRecord::dataFolder.size) - 1);
    view.SetText(kFolderEdit, current_.Text(SuiteConfigRecord::dataFolder));
    view.SetText(kProblemText, DescribeStore(storeVersion_));
    return true;
}

void CDatabasePathDlg::OnOK(vt::IDialogView& view) {
    const std::string folder = Trimmed(view.GetText(kFolderEdit));
    const std::int32_t version = folder.empty() ? -1 : StoreVersionIn(folder);
    if (!Readable(version)) {
        view.SetText(kProblemText, DescribeStore(version));
        ShowSettingsError(view, "Choose a folder that holds a logger database this program reads.");
        view.SetFocus(kFolderEdit);
        return;
    }
    CConfigRewrite rewrite(current_, configPath_);
    if (!rewrite.SetText(SuiteConfigRecord::dataFolder, folder)) {
        ShowSettingsError(view, "The folder name is too long.");
        view.SetFocus(kFolderEdit);
        return;
    }
    // The flag is switched off only when the program's record has it on, so a flag already off
    // adds nothing to the write.
    if (current_.U8(SuiteConfigRecord::composeDataFolder) != 0)
        rewrite.SetU8(SuiteConfigRecord::composeDataFolder, 0);
    if (!rewrite.Write()) {
        ShowRewriteError(view, rewrite, "The data folder could not be written to " + configPath_ + ".");
        return view.EndDialog(vt::kIdCancel);
    }
    view.EndDialog(vt::kIdOk);
}

void CDatabasePathDlg::OnCancel(vt::IDialogView& view) {
    view.EndDialog(vt::kIdCancel);
}
