/*
 * Holds what the configuration and upload-options dialogs share around the site, logger type,
 * baud, connection and number controls. Both work on session_, a copy of the session record. The
 * connection combo's handler decodes the chosen item into a connection type and dial mode.
 * UpdateNumberFields then relabels, refills and enables the number edits from a small rule table
 * and resets the baud code. A number edit is checked when it loses the focus and again through
 * RecheckNumbers, but only when its text differs from the baseline shown_ keeps for it. Choosing a
 * site reloads the frame's model and session, copies that session in and refills every combo.
 */
#include "editor/link_dialog.h"

#include <cstring>
#include <vector>

#include "editor/editor_words.h"
#include "editor/site_settings.h"
#include "logger/alarm_config.h"
#include "logger/connection_choice.h"
#include "platform/services.h"
#include "remote/command_delivery.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suitelibs/suite_libraries.h"

namespace editor {

namespace {

constexpr int kNumberWord = 1008;
constexpr int kSmsNumberWord = 1009;
constexpr int kLoggerNumberWord = 1010;
constexpr int kPagerWord = 477;
constexpr int kInternetTargetWord = 1040;
constexpr int kWholeLoggerWord = 947;
constexpr int kAllChannelsWord = 946;

// Pairs each control that both templates share with the word number that gives its text.
constexpr vt::ControlWord kLinkWords[] = {
    {vt::kIdCancel, 1},
    {CLinkDialog::kSiteButton, 952},
    {CLinkDialog::kLocationButton, 953},
    {CLinkDialog::kLoggerGroup, 951},
    {CLinkDialog::kTypeLabel, 954},
    {CLinkDialog::kBaudLabel, 955},
    {CLinkDialog::kConnectionLabel, 956},
    {CLinkDialog::kNumberLabel, 957},
    {CLinkDialog::kSecondLabel, 958},
};

// WhenDialling turns an edit on only with the modem or pager dial mode (see Enabled).
enum class Enabling { On, Off, WhenDialling };

// Which number edits (and for uploads the baud combo) a connection type enables.
struct ConnectionRule {
    int connectionType;  // -1: every other type
    Enabling number;
    Enabling second;
    bool baud;  // upload dialog only
};
// RuleFor searches this table in order, so the -1 row must stay last: it is the fallback for every
// type not listed above it.
constexpr ConnectionRule kRules[] = {
    {kConnectionTelephone, Enabling::On, Enabling::WhenDialling, true},
    {kConnectionType5, Enabling::On, Enabling::WhenDialling, true},
    {kConnectionType2, Enabling::On, Enabling::Off, true},
    {kConnectionSms, Enabling::Off, Enabling::On, false},
    {-1, Enabling::Off, Enabling::Off, true},
};

// Example: kConnectionSms finds its own row (number off, second on, no baud). A type without a row
// of its own gets the last row: both edits off, baud on.
const ConnectionRule& RuleFor(int connectionType) {
    for (const ConnectionRule& rule : kRules)
        if (rule.connectionType == connectionType) return rule;
    return kRules[std::size(kRules) - 1];
}

// Example: a telephone link's second edit is WhenDialling, so it is on with kDialModem or
// kDialPager and off with any other dial mode.
bool Enabled(Enabling e, std::uint8_t dialMode) {
    return e == Enabling::On ||
           (e == Enabling::WhenDialling && (dialMode == kDialModem || dialMode == kDialPager));
}

// Turns a null C string into an empty one, so the site texts and the caption may be missing.
std::string Text(const char* s) {
    return s != nullptr ? s : "";
}

}  // namespace

bool IsUnconfigurableType(int loggerType) {
    return loggerType == 73 || (loggerType >= 160 && loggerType <= 168);
}

std::array<std::uint8_t, kLoggerTypeListSize> AdjustedTypeList(std::initializer_list<int> cleared,
                                                               std::initializer_list<int> set) {
    // The array starts all zero, so without a suite configuration only the positions in `set` end
    // up 1.
    std::array<std::uint8_t, kLoggerTypeListSize> list{};
    if (g_suiteConfig != nullptr) {
        const auto stored = g_suiteConfig->GetRecord().Span(SuiteConfigRecord::loggerTypeList);
        std::copy(stored.begin(), stored.end(), list.begin());
    }
    // Clearing runs before setting, so a position named in both lists ends up set. Each position
    // must lie below kLoggerTypeListSize.
    for (int p : cleared) list[static_cast<std::size_t>(p)] = 0;
    for (int p : set) list[static_cast<std::size_t>(p)] = 1;
    return list;
}

// The site texts and caption are copied into owned strings, so the pointers in `site` need not
// outlive the constructor.
CLinkDialog::CLinkDialog(LinkDialogSetup setup, const SessionRecord& session, SiteTexts site,
                         const char* caption)
    : setup_(std::move(setup)),
      session_(session),
      zoneId_(Text(site.zoneId)),
      zoneText_(Text(site.zoneText)),
      locationId_(Text(site.locationId)),
      locationText_(Text(site.locationText)),
      caption_(Text(caption)) {}

std::span<const vt::ControlWord> CLinkDialog::ControlWords() const {
    return kLinkWords;
}

const CTypeImageList* CLinkDialog::ItemImages(int /*control*/) const {
    return setup_.images;
}

int CLinkDialog::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

// The returned pointers point into the dialog's own strings and stay valid only until those
// change; SelectSite with replaceOwnSite reassigns them.
SiteTexts CLinkDialog::DialogSite() const {
    return {zoneId_.c_str(), zoneText_.c_str(), locationId_.c_str(), locationText_.c_str()};
}

void CLinkDialog::ApplySiteMode(vt::IDialogView& view) {
    // Without a configuration, or when zones are used, every site control stays. Otherwise the
    // location controls are hidden and the site button takes word 953, the location button's word.
    if (g_suiteConfig == nullptr || g_suiteConfig->UsesZones()) return;
    view.Show(kLocationButton, false);
    view.Show(kLocationIdText, false);
    view.Show(kLocationText, false);
    view.SetText(kSiteButton, Word(953));
}

void CLinkDialog::ShowSite(vt::IDialogView& view, const SiteTexts& site) {
    // In location-only mode the location statics are hidden. The zone id static then shows both
    // ids joined, e.g. "A" and "12" as "A12", and the zone text static shows the location text.
    if (g_suiteConfig == nullptr || g_suiteConfig->UsesZones()) {
        view.SetText(kZoneIdText, Text(site.zoneId));
        view.SetText(kLocationIdText, Text(site.locationId));
        view.SetText(kZoneText, Text(site.zoneText));
        view.SetText(kLocationText, Text(site.locationText));
    } else {
        view.SetText(kZoneIdText, Text(site.zoneId) + Text(site.locationId));
        view.SetText(kZoneText, Text(site.locationText));
    }
}

void CLinkDialog::FillConnections(vt::IDialogView& view) {
    // listed_ is read by UpdateNumberFields and TakeNumber, so this must run before them.
    listed_ = FillConnectionTypeCombo(view, kConnectionCombo, session_.loggerType, session_.connectionType,
                                      session_.dialMode);
}

void CLinkDialog::UpdateNumberFields(vt::IDialogView& view) {
    const bool upload = ForUpload();
    // Starts from the default label and the telephone number; the branches below may relabel the
    // edits, and the internet case rewrites the first edit's text.
    view.SetText(kNumberLabel, Word(kNumberWord));
    ShowNumber(view, kNumberEdit, RecordText(session_.telephone));
    if (upload) {
        // Control 1210 is hidden for every upload and shown again only when the internet target
        // falls back to the URL or the FTP host below.
        view.Show(1210, false);
        view.Enable(kBaudCombo, true);
        view.Enable(kBaudLabel, true);
    }
    // SMS takes precedence over modem: with both listed, the second edit holds the logger number
    // rather than the pager number.
    const bool second = listed_.sms || listed_.modem;
    if (listed_.sms) {
        view.SetText(kNumberLabel, Word(kSmsNumberWord));
        view.SetText(kSecondLabel, Word(kLoggerNumberWord));
        ShowNumber(view, kSecondEdit, RecordText(session_.loggerNumber));
    } else if (listed_.modem) {
        view.SetText(kSecondLabel, Word(kPagerWord));
        ShowNumber(view, kSecondEdit, RecordText(session_.pager));
    } else {
        view.SetText(kSecondLabel, "");
        ShowNumber(view, kSecondEdit, "");
    }
    view.Show(kSecondLabel, second);
    view.Show(kSecondEdit, second);

    // An upload over the internet has a fixed layout whatever the rule table says: the first edit
    // is a disabled target, the second holds the logger number and the baud controls are off.
    if (upload && session_.connectionType == kConnectionInternet) {
        view.Enable(kNumberLabel, true);
        view.SetText(kNumberLabel, Word(kInternetTargetWord));
        view.Enable(kNumberEdit, false);
        view.Enable(kSecondLabel, true);
        view.Enable(kSecondEdit, true);
        view.SetText(kSecondLabel, Word(kLoggerNumberWord));
        ShowNumber(view, kSecondEdit, RecordText(session_.loggerNumber));
        view.Enable(kBaudCombo, false);
        view.Enable(kBaudLabel, false);
        // A command folder row wins over the URL and shows numbered from 1; e.g. row 2 with folder
        // C:\cmd shows "[3] C:\cmd".
        const int row = g_suiteConfig != nullptr ? FindCommandFolderRow(g_suiteConfig->GetRecord()) : -1;
        if (row >= 0) {
            const std::string_view folder =
                g_suiteConfig->GetRecord().Text(SuiteConfigRecord::programFolders.Row(row));
            view.SetText(kNumberEdit, vt::CheckedFormat("[%d] %s", {row + 1, folder}));
        } else {
            const std::string_view url = RecordText(session_.uploadUrl);
            // Without a command folder the upload URL is shown, or the FTP host when the URL is
            // empty.
            view.SetText(kNumberEdit, url.empty() ? RecordText(session_.ftpHost) : url);
            view.Show(1210, true);
        }
    } else {
        // Every other case, a non-upload internet link included, takes its enabling from the rule
        // table. For example, telephone with kDialModem enables both edits and, for uploads, the
        // baud controls.
        const ConnectionRule& rule = RuleFor(session_.connectionType);
        const bool number = Enabled(rule.number, session_.dialMode);
        const bool secondOn = Enabled(rule.second, session_.dialMode);
        view.Enable(kNumberLabel, number);
        view.Enable(kNumberEdit, number);
        view.Enable(kSecondLabel, secondOn);
        view.Enable(kSecondEdit, secondOn);
        if (upload) {
            view.Enable(kBaudCombo, rule.baud);
            view.Enable(kBaudLabel, rule.baud);
        }
    }
    // Runs for every connection, so each change of connection replaces the baud code with whatever
    // FillBaudRateCombo returns when asked with selection -1, dropping a baud picked earlier.
    session_.baudCode = static_cast<std::uint8_t>(FillBaudRateCombo(
        view, kBaudCombo, -1, session_.loggerType, session_.connectionType, session_.dialMode));
}

// Records the text as the edit's baseline before showing it, so Typed sees no change until the
// user alters it.
void CLinkDialog::ShowNumber(vt::IDialogView& view, int edit, std::string_view number) {
    shown_[edit] = std::string(number);
    view.SetText(edit, shown_[edit]);
}

// An edit without a baseline counts as typed, so it is always checked.
bool CLinkDialog::Typed(const vt::IDialogView& view, int edit) const {
    const auto shown = shown_.find(edit);
    return shown == shown_.end() || view.GetText(edit) != shown->second;
}

bool CLinkDialog::TakeNumber(vt::IDialogView& view, int edit) {
    const std::string typed = view.GetText(edit);
    std::string number = typed;
    // The check is given the string's own buffer; resizing to strlen ends the std::string where
    // the C string now ends, so the stored text and the shown text match.
    const bool valid = IsValidPhoneNumber(number.data());
    number.resize(std::strlen(number.c_str()));
    if (valid) {
        // The first edit always holds the telephone number. The second holds the logger number
        // when SMS is listed and the pager number otherwise, matching the labels
        // UpdateNumberFields gave.
        if (edit == kNumberEdit)
            SetRecordText(session_.telephone, number);
        else if (listed_.sms)
            SetRecordText(session_.loggerNumber, number);
        else
            SetRecordText(session_.pager, number);
        // The copy now holds what the edit shows: typing the earlier number again is a change.
        shown_[edit] = number;
    } else {
        // The word is a format of its own: checked against the one text it is given.
        const std::string message = vt::CheckedFormat(Word(kInvalidNumberWord), {typed});
        // The flag is set around the box, so the focus loss the box causes is ignored by
        // OnLinkCommand instead of raising a second box.
        boxShown_ = true;
        ShowErrorBox(view.Owner(), "%s", message.c_str());
        boxShown_ = false;
    }
    // Runs for both outcomes. On refusal the copy keeps its earlier number and shown_ keeps the
    // old baseline, so the edit still counts as typed when RecheckNumbers runs.
    view.SetText(edit, number);
    return valid;
}

bool CLinkDialog::RecheckNumbers(vt::IDialogView& view) {
    for (int edit : std::initializer_list<int>{kNumberEdit, kSecondEdit}) {
        // Hidden, disabled and untouched edits are skipped. The first refused number ends the
        // loop, so each call shows at most one box.
        if (!view.IsShown(edit) || !view.IsEnabled(edit) || !Typed(view, edit)) continue;
        // A number refused as its edit lost the focus is refused again, box and all: the user
        // learns why OK does not close, and can mend the number where the focus now is.
        if (!TakeNumber(view, edit)) {
            view.SetFocus(edit);
            return false;
        }
    }
    return true;
}

bool CLinkDialog::OnLinkCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    using vt::ControlEvent;
    // Losing the focus is where a typed number is first checked; the event counts as handled even
    // when nothing is checked.
    if (event == ControlEvent::FocusLost && (control == kNumberEdit || control == kSecondEdit)) {
        if (!boxShown_ && view.IsEnabled(control) && Typed(view, control)) TakeNumber(view, control);
        return true;
    }
    if (event == ControlEvent::SelectionChanged && control == kBaudCombo) {
        // The item data carries the baud code; with nothing selected the copy keeps its code.
        const int selected = view.GetSelection(kBaudCombo);
        if (selected >= 0)
            session_.baudCode = static_cast<std::uint8_t>(view.GetItemData(kBaudCombo, selected));
        return true;
    }
    if (event == ControlEvent::SelectionChanged && control == kConnectionCombo) {
        const int selected = view.GetSelection(kConnectionCombo);
        if (selected >= 0) {
            // The item data packs the connection type and the dial mode; after decoding, the
            // number fields and the baud code are rebuilt for the new connection.
            DecodeConnectionChoice(static_cast<int>(view.GetItemData(kConnectionCombo, selected)),
                                   &session_.connectionType, &session_.dialMode);
            UpdateNumberFields(view);
        }
        return true;
    }
    return false;
}

void CLinkDialog::SelectSite(vt::IDialogView& view, bool replaceOwnSite) {
    LocationChoice choice;
    const std::string title = Word(kLocationTitleWord);
    int chosen = 0;
    // A chooser lent in the setup replaces the location library's. In both cases zero means
    // nothing was chosen and the dialog stays as it was.
    if (setup_.selectLocation) {
        chosen = setup_.selectLocation(view.Owner(), title, choice);
    } else {
        std::int32_t flags = 0;
        chosen = TarrowDLLViewLocationSelect(view.Owner(), nullptr, title.c_str(), g_suiteConfig,
                                             setup_.images, setup_.officeNames, 0, &flags, &choice);
    }
    if (chosen == 0) return;
    if (replaceOwnSite) {
        zoneId_ = choice.zoneId;
        zoneText_ = choice.zoneText;
        locationId_ = choice.locationId;
        locationText_ = choice.locationText;
    }
    // The setup's data folder wins; an empty one falls back to the configuration's, and stays
    // empty without a configuration.
    std::string folder = setup_.dataFolder;
    if (folder.empty() && g_suiteConfig != nullptr) folder = std::string(g_suiteConfig->GetDataFolder());
    // Only with both frame pointers is the frame's model reloaded for the chosen site and its
    // session copied over the dialog's copy. That discards numbers and connection changes made so
    // far in the dialog, and the site statics then show the model's texts.
    if (setup_.frameModel != nullptr && setup_.frameSession != nullptr) {
        LoadSiteSettings(*setup_.frameModel, *setup_.frameSession, folder.c_str(), choice.zoneId.c_str(),
                         choice.zoneText.c_str(), choice.locationId.c_str(), choice.locationText.c_str());
        session_ = *setup_.frameSession;
        const CAlarmConfig& model = *setup_.frameModel;
        ShowSite(view,
                 {model.GetZoneId(), model.GetZoneText(), model.GetLocationId(), model.GetLocationText()});
    }
    // Positions 31 and 48 of the configured type list are cleared for this combo. FillConnections
    // must come before UpdateNumberFields, which reads listed_.
    FillLoggerTypeCombo(view, kTypeCombo, session_.loggerType, AdjustedTypeList({31, 48}), true);
    FillBaudRateCombo(view, kBaudCombo, session_.baudCode, session_.loggerType, session_.connectionType,
                      session_.dialMode);
    FillConnections(view);
    UpdateNumberFields(view);
    UpdateOptionControls(view);
}

void CLinkDialog::FillProfileChoice(vt::IDialogView& view, int combo, int choice) {
    // The filler is asked for choice - 2 because two whole-logger items go in front of its
    // channels. Its items are read back, cleared and re-added after them.
    FillChannelCombo(view, combo, choice - 2, session_.loggerType, false);
    struct Item {
        std::string text;
        std::intptr_t data;
    };
    std::vector<Item> channels;
    for (int i = 0; i < view.GetItemCount(combo); ++i)
        channels.push_back({view.GetItemText(combo, i), view.GetItemData(combo, i)});
    const int channelSelected = view.GetSelection(combo);
    view.ClearItems(combo);
    // The two whole-logger items carry data 0 and 1; only the first has no picture (-1).
    view.AddItem(combo, Word(kWholeLoggerWord), -1, 0);
    view.AddItem(combo, Word(kAllChannelsWord), kChannelImage, 1);
    for (const Item& item : channels) view.AddItem(combo, item.text, kChannelImage, item.data);
    // Example: choice 0 selects the first whole-logger item. Choice 4 passes 2 to the filler, and
    // if the filler then selects index 2, that becomes index 4. With no channel selected the combo
    // is left without a selection.
    if (choice == 0 || choice == 1)
        view.SetSelection(combo, choice);
    else
        view.SetSelection(combo, channelSelected >= 0 ? channelSelected + 2 : -1);
}

void CLinkDialog::ClickLevels(vt::IDialogView& view, int levelsBox, int profilesBox, int /*profileCombo*/,
                              std::int32_t& levels, std::int32_t& profiles) {
    // Unticking levels also clears profiles, both its box and its value.
    levels = view.GetCheck(levelsBox) ? 1 : 0;
    if (levels == 0 && profiles != 0) {
        view.SetCheck(profilesBox, false);
        profiles = 0;
    }
}

void CLinkDialog::ClickProfiles(vt::IDialogView& view, int levelsBox, int profilesBox, int profileCombo,
                                std::int32_t& levels, std::int32_t& profiles) {
    profiles = view.GetCheck(profilesBox) ? 1 : 0;
    // Ticking profiles enables the profile combo and ticks levels too; unticking profiles only
    // disables the combo.
    view.Enable(profileCombo, profiles != 0);
    if (profiles != 0 && levels == 0) {
        view.SetCheck(levelsBox, true);
        levels = 1;
    }
}

}  // namespace editor
