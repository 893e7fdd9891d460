/*
 * Implements dialog 193 on top of CLinkDialog, working on session_ from the base and on the copy
 * options_. OnInitDialog fills the type, baud and connection controls, sets the words, then sets
 * the option states. OnCommand lets the link dialog handle its events first, then updates options_
 * on clicks and selections. UpdateOptionControls works out every check and enable state again from
 * session_ and options_, so each handler changes the fields first and then calls it. OnOK writes
 * both copies back to the caller only after every check passes.
 */
#include "editor/configuration_dialog.h"

#include "editor/editor_words.h"
#include "logger/alarm_profiles.h"

namespace {

// Set after the link controls are filled.
constexpr vt::ControlWord kOptionWords[] = {
    {vt::kIdOk, 0},
    {CConfigurationDlg::kOptionsGroup, 883},
    {CConfigurationDlg::kLevelsBox, 885},
    {CConfigurationDlg::kExceedancesBox, 889},
    {CConfigurationDlg::kLoadRadio, 1017},
    {CConfigurationDlg::kDownloadRadio, 1018},
    {CConfigurationDlg::kReportLabel, 1019},
};

// List positions of the logger types that are not downloaded through this dialog, and of the
// two types (14, 15) that always are.
constexpr std::initializer_list<int> kHiddenPositions = {0,  1,  2,  3,  4,  5,  6,  7, 10,
                                                         17, 31, 42, 44, 47, 48, 51, 64};
// Passed with kHiddenPositions to AdjustedTypeList to build the list shown in the type combo.
constexpr std::initializer_list<int> kAddedPositions = {65, 66};

// One channel count shared by every type in `types`. ChannelCountOf scans the rows in order, so a
// type listed twice would take its first row.
struct ChannelCountRow {
    std::initializer_list<int> types;
    std::int32_t channels;
};
const ChannelCountRow kChannelCounts[] = {
    {{3, 50}, 7},
    {{10, 61, 62}, 16},
    {{12, 13, 56, 60, 65, 68, 79, 81, 82, 83, 84}, 4},
};
// Any type in no row gets this, e.g. type 20 gives 2.
constexpr std::int32_t kDefaultChannelCount = 2;

}  // namespace

CConfigurationDlg::CConfigurationDlg(editor::LinkDialogSetup setup, SessionRecord* session,
                                     DownloadOptions* options, editor::SiteTexts site, const char* caption)
    : CLinkDialog(std::move(setup), *session, site, caption),
      callerSession_(session),
      callerOptions_(options),
      options_(*options) {
    // The telephones, comments and alarm-entries flags have no controls here and copy the levels
    // flag. OnOK copies it again, because levels may change while the dialog is open.
    options_.telephones = options_.levels;
    options_.comments = options_.levels;
    options_.alarmEntries = options_.levels;
}

// A linear search of kChannelCounts: type 61 gives 16, type 3 gives 7, type 84 gives 4.
std::int32_t CConfigurationDlg::ChannelCountOf(int loggerType) {
    for (const ChannelCountRow& row : kChannelCounts)
        for (int type : row.types)
            if (type == loggerType) return row.channels;
    return kDefaultChannelCount;
}

bool CConfigurationDlg::OnInitDialog(vt::IDialogView& view) {
    ApplySiteMode(view);
    // The template's caption is replaced only when a caption was given.
    if (!caption_.empty()) view.SetText(vt::kDialogCaption, caption_);
    ShowSite(view, DialogSite());
    // The combo lists the adjusted positions without extra rows and selects the session's current
    // type.
    editor::FillLoggerTypeCombo(view, kTypeCombo, session_.loggerType,
                                editor::AdjustedTypeList(kHiddenPositions, kAddedPositions), false);
    editor::FillBaudRateCombo(view, kBaudCombo, session_.baudCode, session_.loggerType,
                              session_.connectionType, session_.dialMode);
    FillConnections(view);
    UpdateNumberFields(view);
    // The profiles, occurrences and min-max boxes are not in kOptionWords; UpdateOptionControls,
    // run next, sets their labels itself.
    vt::ApplyControlWords(view, kOptionWords, g_wordTable);
    UpdateOptionControls(view);
    return true;
}

void CConfigurationDlg::UpdateOptionControls(vt::IDialogView& view) {
    // Family 0 disables the profile and occurrence boxes. The profile combo is shown only for
    // family 1 and is enabled only while profiles are ticked.
    const int family = GetProfileFamily(session_.loggerType, nullptr, -1);
    view.SetText(kProfilesBox, editor::Word(886));
    view.Enable(kProfilesBox, family != 0);
    view.Enable(kProfileCombo, family != 0 && options_.profiles != 0);
    view.SetText(kOccurrencesBox, editor::Word(890));
    view.Enable(kOccurrencesBox, family != 0);
    view.SetText(kMinMaxBox, editor::Word(891));
    view.Enable(kMinMaxBox, true);
    view.SetCheck(kLevelsBox, options_.levels != 0);
    view.SetCheck(kProfilesBox, options_.profiles != 0);
    FillProfileChoice(view, kProfileCombo, options_.profileChoice);
    view.Show(kProfileCombo, family == 1);
    view.SetCheck(kExceedancesBox, options_.exceedances != 0);
    view.SetCheck(kOccurrencesBox, options_.occurrences != 0);
    view.SetCheck(kMinMaxBox, options_.minMax != 0);
    // Load-only disables every report option. Download enables the levels, exceedances and report
    // controls, but leaves the profile, occurrence and min-max boxes as the family test set them.
    const bool loadOnly = options_.loadOnly != 0;
    if (loadOnly)
        for (int c : std::initializer_list<int>{kProfilesBox, kProfileCombo, kOccurrencesBox, kMinMaxBox})
            view.Enable(c, false);
    for (int c : std::initializer_list<int>{kLevelsBox, kExceedancesBox, kReportLabel})
        view.Enable(c, !loadOnly);
    view.SetCheck(kLoadRadio, loadOnly);
    view.SetCheck(kDownloadRadio, !loadOnly);
    // An unconfigurable type disables the radios, OK and every option, overriding the steps above.
    // Any other type enables the radios and OK again.
    if (editor::IsUnconfigurableType(session_.loggerType)) {
        for (int c :
             std::initializer_list<int>{kLoadRadio, kDownloadRadio, vt::kIdOk, kProfilesBox, kOccurrencesBox,
                                        kMinMaxBox, kLevelsBox, kExceedancesBox, kReportLabel})
            view.Enable(c, false);
    } else {
        for (int c : std::initializer_list<int>{kLoadRadio, kDownloadRadio, vt::kIdOk}) view.Enable(c, true);
    }
    // Loading stored parameters needs a location, so without one the load radio is disabled
    // whatever the type.
    if (!HasLocation()) view.Enable(kLoadRadio, false);
}

void CConfigurationDlg::OnTypeChanged(vt::IDialogView& view) {
    const int selected = view.GetSelection(kTypeCombo);
    // No selection (-1) leaves the session unchanged.
    if (selected < 0) return;
    // The item data holds the logger type code, not the list position.
    session_.loggerType = static_cast<std::uint8_t>(view.GetItemData(kTypeCombo, selected));
    // Connections are refilled before the baud combo, which is filled from the session's
    // connection type and dial mode.
    FillConnections(view);
    editor::FillBaudRateCombo(view, kBaudCombo, session_.baudCode, session_.loggerType,
                              session_.connectionType, session_.dialMode);
    UpdateNumberFields(view);
    // Every type change resets the channel count, e.g. choosing type 10 sets 16.
    session_.channelCount = ChannelCountOf(session_.loggerType);
    UpdateOptionControls(view);
}

void CConfigurationDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    using vt::ControlEvent;
    // A true answer means the link dialog used the event.
    if (OnLinkCommand(view, control, event)) return;
    if (event == ControlEvent::SelectionChanged) {
        if (control == kTypeCombo) OnTypeChanged(view);
        // The profile choice is stored as the combo's selection index.
        if (control == kProfileCombo) options_.profileChoice = view.GetSelection(kProfileCombo);
        return;
    }
    if (event != ControlEvent::Clicked) return;
    switch (control) {
        case kLevelsBox:
            ClickLevels(view, kLevelsBox, kProfilesBox, kProfileCombo, options_.levels, options_.profiles);
            break;
        case kProfilesBox:
            ClickProfiles(view, kLevelsBox, kProfilesBox, kProfileCombo, options_.levels, options_.profiles);
            break;
        case kExceedancesBox: options_.exceedances = view.GetCheck(control) ? 1 : 0; break;
        case kOccurrencesBox: options_.occurrences = view.GetCheck(control) ? 1 : 0; break;
        case kMinMaxBox: options_.minMax = view.GetCheck(control) ? 1 : 0; break;
        case kLoadRadio:
        case kDownloadRadio:
            // Both radios land here. The one clicked decides load-only, and the option states are
            // then worked out again.
            options_.loadOnly = control == kLoadRadio ? 1 : 0;
            UpdateOptionControls(view);
            break;
        case kSiteButton:
        // Both buttons open the site selection.
        case kLocationButton: SelectSite(view, true); break;
        default: break;
    }
}

void CConfigurationDlg::OnOK(vt::IDialogView& view) {
    // The radio is read again at OK rather than taken from options_.
    options_.loadOnly = view.GetCheck(kLoadRadio) ? 1 : 0;
    // Load-only without a location keeps the dialog open and writes nothing back.
    if (options_.loadOnly != 0 && !HasLocation()) return;
    // A number typed just before Enter has not been checked by its edit yet.
    if (!RecheckNumbers(view)) return;
    *callerSession_ = session_;
    // The caller's session has just been overwritten; a failed check above would have left both
    // records untouched. The three flags copy levels again in case the levels box changed.
    options_.telephones = options_.levels;
    options_.comments = options_.levels;
    options_.alarmEntries = options_.levels;
    *callerOptions_ = options_;
    view.EndDialog(vt::kIdOk);
}
