// What the configuration dialog and the upload options dialog share: the site shown and chosen,
// the logger type, baud rate and connection method combos, the telephone and second-number
// edits with their checks, and the levels / profiles options with the profile-choice combo.
// Both work on a private copy of the session record and write it back only on OK; choosing a
// site reloads the main frame's model and session record at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "editor/combo_fillers.h"
#include "logger/session_records.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;
class COfficeNames;
class CTypeImageList;

namespace editor {

// What the main frame lends a link dialog.
struct LinkDialogSetup {
    // The main frame's model and session record, which a site choice reloads.
    CAlarmConfig* frameModel = nullptr;
    SessionRecord* frameSession = nullptr;
    // The data folder of the logger database and the FTP site list; empty: the configuration's.
    std::string dataFolder;
    const CTypeImageList* images = nullptr;
    const COfficeNames* officeNames = nullptr;
    // The location chooser (title, owner; fills the choice, nonzero when one was made). Empty:
    // the location library's.
    std::function<int(void* owner, const std::string& title, LocationChoice& choice)> selectLocation;
};

// A site given to a dialog: each text may be missing.
struct SiteTexts {
    const char* zoneId = nullptr;
    const char* zoneText = nullptr;
    const char* locationId = nullptr;
    const char* locationText = nullptr;
};

// Logger types whose alarms this program cannot configure: their link dialogs only cancel.
bool IsUnconfigurableType(int loggerType);

// The logger-type list of the configuration with the given positions cleared (and others set).
std::array<std::uint8_t, kLoggerTypeListSize> AdjustedTypeList(std::initializer_list<int> cleared,
                                                               std::initializer_list<int> set = {});

class CLinkDialog : public vt::CDialogLogic {
public:
    enum : int {
        kSiteButton = 1015,
        kLocationButton = 1036,
        kZoneIdText = 1044,
        kZoneText = 1045,
        kLocationIdText = 1046,
        kLocationText = 1047,
        kLoggerGroup = 1107,
        kTypeLabel = 1101,
        kBaudLabel = 1102,
        kConnectionLabel = 1103,
        kNumberLabel = 1104,
        kSecondLabel = 1105,
        kTypeCombo = 1002,
        kBaudCombo = 1010,
        kConnectionCombo = 1011,
        kNumberEdit = 1034,
        kSecondEdit = 1035,
    };
    static constexpr int kInvalidNumberWord = 578;
    static constexpr int kLocationTitleWord = 846;

    CLinkDialog(LinkDialogSetup setup, const SessionRecord& session, SiteTexts site, const char* caption);

    // The words of the site and link controls and of Cancel, which both templates share.
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;

    // Runs the dialog modally over `owner`; IDOK (1) or IDCANCEL (2).
    int DoModal(void* owner);

    // The copy the controls edit.
    const SessionRecord& Session() const { return session_; }
    ConnectionMethodsListed Listed() const { return listed_; }

protected:
    // The upload dialog's own rules for the internet target, the baud combo and the FTP button.
    virtual bool ForUpload() const = 0;
    virtual void UpdateOptionControls(vt::IDialogView& view) = 0;

    // Hides the location button and statics when the suite chooses sites by location only.
    void ApplySiteMode(vt::IDialogView& view);
    void ShowSite(vt::IDialogView& view, const SiteTexts& site);
    SiteTexts DialogSite() const;
    bool HasLocation() const { return !locationId_.empty(); }

    // Fills the connection combo for the copy's logger type (which may rewrite its connection
    // type and dial mode) and remembers what it listed.
    void FillConnections(vt::IDialogView& view);
    // Labels, texts and enabling of the number edits for the copy's connection; resets the
    // baud code to the connection kind's default.
    void UpdateNumberFields(vt::IDialogView& view);
    // Puts a number of the record into a number edit; the text counts as typed only once it
    // differs from this.
    void ShowNumber(vt::IDialogView& view, int edit, std::string_view number);
    // Whether the edit holds a text the user typed: one that differs from the number the copy
    // holds for the edit (as the dialog showed it, or as the edit last stored it).
    bool Typed(const vt::IDialogView& view, int edit) const;
    // What the user typed into a number edit: stored without white space when it is a valid
    // number, else the error box and the copy keeps its number. True when stored.
    bool TakeNumber(vt::IDialogView& view, int edit);
    // The checks of both number edits again (OK comes before the edit loses the focus), for
    // what was typed: a stored number the user left as it was is not checked, so a number
    // written elsewhere in another form does not block the dialog. (A number that holds
    // characters other than dial characters is still never sent: the dial refuses it.) A
    // number still not valid shows its box again and gets the focus. True when every active
    // edit's typed number is valid and stored.
    bool RecheckNumbers(vt::IDialogView& view);

    // Handles the link controls' events; false when the event is not one of them.
    bool OnLinkCommand(vt::IDialogView& view, int control, vt::ControlEvent event);
    // The location chooser, then the main frame's site settings into the copy. Without `replaceOwnSite`
    // the dialog's own site texts stay as they were.
    void SelectSite(vt::IDialogView& view, bool replaceOwnSite);

    // Profile choice: index 0 and 1 the two whole-logger choices, 2 + n channel n + 1.
    void FillProfileChoice(vt::IDialogView& view, int combo, int choice);
    // The levels and profiles check boxes: profiles need levels.
    static void ClickLevels(vt::IDialogView& view, int levelsBox, int profilesBox, int profileCombo,
                            std::int32_t& levels, std::int32_t& profiles);
    static void ClickProfiles(vt::IDialogView& view, int levelsBox, int profilesBox, int profileCombo,
                              std::int32_t& levels, std::int32_t& profiles);

    LinkDialogSetup setup_;
    SessionRecord session_;
    std::string zoneId_, zoneText_, locationId_, locationText_, caption_;
    ConnectionMethodsListed listed_;
    // The number the copy holds for each number edit, as the edit last showed or stored it.
    std::map<int, std::string> shown_;
    // A number's error box is up: the edit losing the focus to the box is not checked again.
    bool boxShown_ = false;
};

}  // namespace editor
