// The zone and location chooser of the location library: the zones of the logger database in
// one list (hidden when the suite chooses sites by location only), the locations of the
// selected zone in the other, each with its logger type's picture and its name; OK or a
// double click on a location chooses that site.
#pragma once

#include <optional>
#include <string>

#include "logger/session_records.h"
#include "suite/dialog_logic.h"

class CLocationSelectModel;

class CLocationSelectDlg final : public vt::CDialogLogic {
public:
    enum : int { kZoneLabel = 2501, kZoneList = 2502, kLocationLabel = 2503, kLocationList = 2504 };

    CLocationSelectDlg(std::string title, CLocationSelectModel& model, const CTypeImageList* images);

    const char* TemplateName() const override { return "suitelib_location"; }
    const CTypeImageList* ItemImages(int control) const override;

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // The site chosen, when the dialog ended with one.
    const std::optional<LocationChoice>& Choice() const { return choice_; }

private:
    // Lists the locations of a zone (by its number in the model).
    void ShowZone(vt::IDialogView& view, std::size_t zone);

    std::string title_;
    CLocationSelectModel& model_;
    const CTypeImageList* images_;
    std::size_t shownZone_ = 0;
    std::optional<LocationChoice> choice_;
};
