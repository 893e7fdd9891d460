/*
 * Shows the zones of a CLocationSelectModel in one list and the locations of the selected zone in
 * the other, then turns the selected location into a LocationChoice. ShowZone refills the location
 * list on each zone change and remembers the zone shown, so OnOK reads that same zone. Zone items
 * carry their zone number; location items carry their position within the zone.
 */
#include "suitelibs/location_select_dialog.h"

#include "suite/logger_type_table.h"
#include "suitelibs/location_select_model.h"

namespace {

// An empty text leaves the id alone: id "A1" with text "Pump" reads "A1  Pump".
std::string ItemText(const std::string& id, const std::string& text) {
    return text.empty() ? id : id + "  " + text;
}

}  // namespace

CLocationSelectDlg::CLocationSelectDlg(std::string title, CLocationSelectModel& model,
                                       const CTypeImageList* images)
    : title_(std::move(title)), model_(model), images_(images) {}

const CTypeImageList* CLocationSelectDlg::ItemImages(int control) const {
    return control == kLocationList ? images_ : nullptr;
}

bool CLocationSelectDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, title_);
    view.Enable(vt::kIdOk, false);
    view.ClearItems(kZoneList);
    // Without zones the model holds one zone with every site, so zone 0 lists them all and the
    // zone controls are hidden.
    if (!model_.UsesZones()) {
        view.Show(kZoneLabel, false);
        view.Show(kZoneList, false);
        ShowZone(view, 0);
        return true;
    }
    const auto& zones = model_.Zones();
    for (std::size_t z = 0; z < zones.size(); ++z)
        view.AddItem(kZoneList, ItemText(zones[z].zoneId, zones[z].zoneText), -1,
                     static_cast<std::intptr_t>(z));
    if (!zones.empty()) view.SetSelection(kZoneList, 0);
    ShowZone(view, 0);
    return true;
}

void CLocationSelectDlg::ShowZone(vt::IDialogView& view, std::size_t zone) {
    shownZone_ = zone;
    view.ClearItems(kLocationList);
    // The list was just cleared, so no location is selected and OK must wait for a new selection.
    view.Enable(vt::kIdOk, false);
    const auto locations = model_.Locations(zone);
    for (std::size_t n = 0; n < locations.size(); ++n) {
        const LocationDetails& d = model_.Details(model_.SiteIndex(zone, n));
        // A site whose setup could not be read gets no picture (-1).
        const int image = d.read ? GetLoggerTypeImage(d.typeCode, true) : -1;
        view.AddItem(kLocationList, ItemText(locations[n].locationId, d.name), image,
                     static_cast<std::intptr_t>(n));
    }
}

void CLocationSelectDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control == kZoneList && event == vt::ControlEvent::SelectionChanged) {
        const int selected = view.GetSelection(kZoneList);
        if (selected >= 0) ShowZone(view, static_cast<std::size_t>(view.GetItemData(kZoneList, selected)));
    } else if (control == kLocationList && event == vt::ControlEvent::SelectionChanged) {
        view.Enable(vt::kIdOk, view.GetSelection(kLocationList) >= 0);
    } else if (control == kLocationList && event == vt::ControlEvent::DoubleClicked) {
        OnOK(view);
    }
}

void CLocationSelectDlg::OnOK(vt::IDialogView& view) {
    const int selected = view.GetSelection(kLocationList);
    const auto locations = model_.Locations(shownZone_);
    if (selected < 0) return;
    const auto n = static_cast<std::size_t>(view.GetItemData(kLocationList, selected));
    // The item data is checked against the shown zone's locations before it is used as an index.
    if (n >= locations.size()) return;
    const LocationSite& site = locations[n];
    LocationChoice choice;
    choice.zoneId = site.zoneId;
    choice.locationId = site.locationId;
    choice.locationText = model_.Details(model_.SiteIndex(shownZone_, n)).name;
    if (model_.UsesZones()) choice.zoneText = model_.Zones()[shownZone_].zoneText;
    choice_ = std::move(choice);
    view.EndDialog(vt::kIdOk);
}

void CLocationSelectDlg::OnCancel(vt::IDialogView& view) {
    choice_.reset();
    view.EndDialog(vt::kIdCancel);
}
