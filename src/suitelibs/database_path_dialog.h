// The database-path chooser of the configuration library, shown when the logger database of
// the data folder cannot be read. The user names the folder of the logger database; on OK the
// folder is accepted only when it holds a logger database this program reads, and it is then
// written into "corvane.cfg" as the data folder (a composed data folder is switched off, so
// that the next load of the configuration takes the folder written).
#pragma once

#include <cstdint>
#include <string>

#include "suite/dialog_logic.h"

struct SuiteConfigRecord;

class CDatabasePathDlg final : public vt::CDialogLogic {
public:
    enum : int { kFolderLabel = 2101, kFolderEdit = 2102, kProblemText = 2103 };

    // `current` is the program's record, `storeVersion` the version x 100 that the last check
    // found (-1 or below: no readable store), `configPath` the file the choice goes to.
    CDatabasePathDlg(const SuiteConfigRecord& current, std::int32_t storeVersion, std::string configPath);

    const char* TemplateName() const override { return "suitelib_dbpath"; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;

    // What the problem line says about a store of that version.
    static std::string DescribeStore(std::int32_t storeVersion);

private:
    const SuiteConfigRecord& current_;
    std::int32_t storeVersion_;
    std::string configPath_;
};
