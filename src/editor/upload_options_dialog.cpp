/*
 * Runs the pre-upload dialog over private copies of the session record and upload options,
 * inherited from CLinkDialog for the link controls. OnInitDialog fills the link controls, then the
 * write options, and ends with UpdateOptionControls so that the logger type's rules override the
 * earlier enable states. Clicks and selections change only the copies. OK first rechecks the
 * numbers, then looks for a missing destination or logger number, and copies the session and
 * options back to the caller only when nothing is missing.
 */
#include "editor/upload_options_dialog.h"

#include <algorithm>
#include <string_view>

#include "editor/alarm_flows.h"
#include "editor/editor_words.h"
#include "logger/alarm_profiles.h"
#include "remote/command_delivery.h"
#include "remote/internet_delivery.h"
#include "suite/ftp_site_list.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suitelibs/suite_libraries.h"

using editor::CLinkDialog;

namespace {

// The caption, OK button, option group, check boxes and FTP button get their texts from these word
// numbers.
constexpr vt::ControlWord kOptionWords[] = {
    {vt::kDialogCaption, CUploadOptionsDlg::kTitleWord},
    {vt::kIdOk, 0},
    {CUploadOptionsDlg::kOptionsGroup, 893},
    {CUploadOptionsDlg::kLevelsBox, 894},
    {CUploadOptionsDlg::kProfilesBox, 895},
    {CUploadOptionsDlg::kFtpButton, 1039},
};

// Types whose eight-point profiles are always written with the levels.
bool AlwaysWritesProfiles(int loggerType) {
    // Logger types 14 and 15 take the profiles together with the levels.
    return loggerType == 14 || loggerType == 15;
}

// A number without a digit reaches no logger by SMS and names none in a command file, whose
// name takes only the digits and '+' of the number.
bool NamesALogger(std::string_view number) {
    // For example, "+" alone or an empty number fails, while any number holding a digit passes.
    return std::any_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A command file goes into a command folder, or to the web address or the FTP host of the
// chosen FTP site.
bool HasDestination(const SessionRecord& session) {
    // A configured command folder is enough by itself; otherwise the session must have a URL that
    // can be posted to or a host that can be reached by FTP.
    if (g_suiteConfig != nullptr && FindCommandFolderRow(g_suiteConfig->GetRecord()) >= 0) return true;
    return CanPostTo(RecordText(session.uploadUrl)) || CanSendByFtpTo(RecordText(session.ftpHost));
}

}  // namespace

CUploadOptionsDlg::CUploadOptionsDlg(editor::LinkDialogSetup setup, SessionRecord* session,
                                     UploadOptions* options, bool profilesAvailable, editor::SiteTexts site,
                                     const char* caption, std::function<int()> selectFtpSite)
    : CLinkDialog(std::move(setup), *session, site, caption),
      callerSession_(session),
      callerOptions_(options),
      profilesAvailable_(profilesAvailable),
      selectFtpSite_(std::move(selectFtpSite)) {
    // Only these three fields come from the caller. The telephone, comment and alarm-entry choices
    // always follow the levels choice.
    options_.levels = options->levels;
    options_.profiles = options->profiles;
    options_.profileChoice = options->profileChoice;
    options_.telephones = options_.levels;
    options_.comments = options_.levels;
    options_.alarmEntries = options_.levels;
}

bool CUploadOptionsDlg::OnInitDialog(vt::IDialogView& view) {
    ApplySiteMode(view);
    if (!caption_.empty()) view.SetText(vt::kDialogCaption, caption_);
    ShowSite(view, DialogSite());
    editor::FillLoggerTypeCombo(view, kTypeCombo, session_.loggerType, editor::AdjustedTypeList({31, 48}),
                                false);
    // The type is shown from the session but cannot be changed here.
    view.Enable(kTypeCombo, false);
    editor::FillBaudRateCombo(view, kBaudCombo, session_.baudCode, session_.loggerType,
                              session_.connectionType, session_.dialMode);
    FillConnections(view);
    UpdateNumberFields(view);
    vt::ApplyControlWords(view, kOptionWords, g_wordTable);
    const int family = GetProfileFamily(session_.loggerType, nullptr, -1);
    // Profiles can be chosen only when the editor holds some and the type belongs to a profile
    // family, meaning the family is not 0.
    view.Enable(kProfilesBox, profilesAvailable_ && family != 0);
    view.SetCheck(kLevelsBox, options_.levels != 0);
    view.SetCheck(kProfilesBox, options_.profiles != 0);
    view.Enable(kProfileCombo, options_.profiles != 0);
    FillProfileChoice(view, kProfileCombo, options_.profileChoice);
    UpdateOptionControls(view);
    return true;
}

void CUploadOptionsDlg::UpdateOptionControls(vt::IDialogView& view) {
    const int type = session_.loggerType;
    // For these types the profiles box is forced on and locked, and the levels box keeps whatever
    // state it had.
    if (AlwaysWritesProfiles(type)) {
        view.Enable(kProfilesBox, false);
        view.SetCheck(kProfilesBox, true);
        view.Enable(kProfileCombo, false);
        return;
    }
    // A type that cannot be configured disables the write options and OK as well, so the dialog
    // can only be cancelled.
    if (editor::IsUnconfigurableType(type)) {
        for (int c : std::initializer_list<int>{kLevelsBox, kProfilesBox, kProfileCombo, vt::kIdOk})
            view.Enable(c, false);
        return;
    }
    for (int c : std::initializer_list<int>{kLevelsBox, kProfilesBox, kProfileCombo, vt::kIdOk})
        view.Enable(c, true);
    const bool profiles = profilesAvailable_ && GetProfileFamily(type, nullptr, -1) != 0;
    view.Enable(kProfilesBox, profiles);
    view.Enable(kProfileCombo, profiles && options_.profiles != 0);
}

void CUploadOptionsDlg::SelectFtpSite(vt::IDialogView& view) {
    const int row = selectFtpSite_ ? selectFtpSite_() : AmbrelDLLDisplayFTPList(nullptr);
    // A negative answer means nothing was chosen; rows beyond the site list are ignored too.
    if (row < 0 || row >= CFtpSiteList::kSiteCount) return;
    std::string folder = setup_.dataFolder;
    // The setup's data folder takes precedence; the suite configuration's folder is used only when
    // that one is empty.
    if (folder.empty() && g_suiteConfig != nullptr) folder = std::string(g_suiteConfig->GetDataFolder());
    const CFtpSiteList sites(folder);
    const FtpSite& site = sites[row];
    // Every FTP field, including the web address, is overwritten from the chosen site, so fields
    // left over from an earlier site do not mix in.
    SetRecordText(session_.ftpHost, RecordText(site.host));
    SetRecordText(session_.ftpFolder, RecordText(site.remoteFolder));
    SetRecordText(session_.ftpUser, RecordText(site.user));
    SetRecordText(session_.ftpPassword, RecordText(site.password));
    session_.ftpPassive = site.passive;
    session_.ftpPort = site.port;
    SetRecordText(session_.uploadUrl, RecordText(site.baseUrl));
    const std::string_view url = RecordText(session_.uploadUrl);
    // The number edit shows the web address when the site has one, otherwise the FTP host.
    view.SetText(kNumberEdit, url.empty() ? RecordText(session_.ftpHost) : url);
}

void CUploadOptionsDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    using vt::ControlEvent;
    // The link controls shared with CLinkDialog are handled first; only the commands it leaves are
    // handled below.
    if (OnLinkCommand(view, control, event)) return;
    if (event == ControlEvent::SelectionChanged && control == kProfileCombo) {
        // The stored choice is the combo's selection index.
        options_.profileChoice = view.GetSelection(kProfileCombo);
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
        case kFtpButton: SelectFtpSite(view); break;
        case kSiteButton:
        case kLocationButton:
            SelectSite(view, false);
            // Choosing a site can refill the link controls, so the type combo is disabled again.
            view.Enable(kTypeCombo, false);
            break;
        default: break;
    }
}

std::optional<CUploadOptionsDlg::MissingInput> CUploadOptionsDlg::FindMissingInput(
    const vt::IDialogView& view) const {
    // A type without remote programming is told so by the upload flow; nothing is asked of it.
    if (editor::RemoteRouteOf(session_.loggerType) == editor::RemoteRoute::NotProgrammable)
        return std::nullopt;
    const bool internet = session_.connectionType == kConnectionInternet;
    // Only internet uploads need a destination; SMS is checked for the logger number alone.
    if (internet && !HasDestination(session_)) return MissingInput{kNoDestinationWord, kFtpButton};
    // The logger's own number is asked for only where its edit is there to take it.
    const bool remote = internet || session_.connectionType == kConnectionSms;
    // A hidden number edit means the number is not asked for, so the check is skipped.
    if (remote && view.IsShown(kSecondEdit) && !NamesALogger(RecordText(session_.loggerNumber)))
        return MissingInput{kNoLoggerNumberWord, kSecondEdit};
    return std::nullopt;
}

void CUploadOptionsDlg::OnOK(vt::IDialogView& view) {
    // A number typed just before Enter has not been checked by its edit yet.
    if (!RecheckNumbers(view)) return;
    // Nothing is written back, so nothing is composed or sent, until the upload has somewhere
    // to go: the user learns what is missing where it is given.
    if (const std::optional<MissingInput> missing = FindMissingInput(view)) {
        // The message names the missing input, and the focus moves to the control that supplies
        // it; the dialog stays open.
        ShowErrorBox(view.Owner(), "%s", editor::Word(missing->word).c_str());
        view.SetFocus(missing->control);
        return;
    }
    *callerSession_ = session_;
    // Set again from the levels choice, since clicks may have changed `options_.levels` after
    // construction.
    options_.telephones = options_.levels;
    options_.comments = options_.levels;
    options_.alarmEntries = options_.levels;
    *callerOptions_ = options_;
    view.EndDialog(vt::kIdOk);
}
