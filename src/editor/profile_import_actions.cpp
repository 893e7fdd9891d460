/*
 * Builds the profile page's import and copy actions as closures over the model, the image list and
 * the owner window. Each action runs one modal dialog and reports whether it ended with OK.
 * ChooseCopyTargets turns the copy dialog's checked day types into a list.
 */
#include "editor/profile_import_actions.h"

#include "editor/ascii_profile_wizard.h"
#include "editor/copy_profile_dialog.h"

namespace editor {

std::optional<std::vector<int>> ChooseCopyTargets(void* owner, int sourceDayType) {
    if (sourceDayType < 0 || sourceDayType >= CCopyProfileDlg::kDayTypeCount) return std::nullopt;
    CCopyProfileDlg dlg(sourceDayType);
    if (dlg.DoModal(owner) != vt::kIdOk) return std::nullopt;
    std::vector<int> targets;
    // Only the target day type is kept, in the order the callback receives them.
    CopyCheckedDayTypes(dlg, [&](int, int target) { targets.push_back(target); });
    return targets;
}

ProfilePageActions MakeProfileImportActions(CAlarmConfig& model, const CTypeImageList* images,
                                            ProfileImportSetup setup) {
    ProfilePageActions actions;
    void* owner = setup.owner;
    // The lambdas hold the model by reference, so the model must outlive the returned actions.
    actions.importFromData = [&model, images, owner, factory = setup.pickerFactory](int channel) {
        CDataProfileImportDlg dlg(model, images, channel);
        dlg.SetPickerFactory(factory);
        return dlg.DoModal(owner) == vt::kIdOk;
    };
    actions.chooseAsciiFile = std::move(setup.chooseAsciiFile);
    actions.importAscii = [&model, images, owner](const std::string& path, int channel) {
        CAsciiImportWizardDlg dlg(model, images, path, channel);
        return dlg.DoModal(owner) == vt::kIdOk;
    };
    actions.chooseCopyTargets = [owner](int source) { return ChooseCopyTargets(owner, source); };
    return actions;
}

}  // namespace editor
