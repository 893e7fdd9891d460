#include "editor/upload_options_dialog.h"

#include "editor/editor_words.h"
#include "logger/alarm_profiles.h"
#include "suite/ftp_site_list.h"
#include "suite/suite_config.h"
#include "suitelibs/suite_libraries.h"

using editor::CLinkDialog;

namespace {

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
    return loggerType == 14 || loggerType == 15;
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
    view.Enable(kTypeCombo, false);
    editor::FillBaudRateCombo(view, kBaudCombo, session_.baudCode, session_.loggerType,
                              session_.connectionType, session_.dialMode);
    FillConnections(view);
    UpdateNumberFields(view);
    vt::ApplyControlWords(view, kOptionWords, g_wordTable);
    const int family = GetProfileFamily(session_.loggerType, nullptr, -1);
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
    if (AlwaysWritesProfiles(type)) {
        view.Enable(kProfilesBox, false);
        view.SetCheck(kProfilesBox, true);
        view.Enable(kProfileCombo, false);
        return;
    }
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
    if (row < 0 || row >= CFtpSiteList::kSiteCount) return;
    std::string folder = setup_.dataFolder;
    if (folder.empty() && g_suiteConfig != nullptr) folder = std::string(g_suiteConfig->GetDataFolder());
    const CFtpSiteList sites(folder);
    const FtpSite& site = sites[row];
    SetRecordText(session_.ftpHost, RecordText(site.host));
    SetRecordText(session_.ftpFolder, RecordText(site.remoteFolder));
    SetRecordText(session_.ftpUser, RecordText(site.user));
    SetRecordText(session_.ftpPassword, RecordText(site.password));
    session_.ftpPassive = site.passive;
    session_.ftpPort = site.port;
    SetRecordText(session_.uploadUrl, RecordText(site.baseUrl));
    const std::string_view url = RecordText(session_.uploadUrl);
    view.SetText(kNumberEdit, url.empty() ? RecordText(session_.ftpHost) : url);
}

void CUploadOptionsDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    using vt::ControlEvent;
    if (OnLinkCommand(view, control, event)) return;
    if (event == ControlEvent::SelectionChanged && control == kProfileCombo) {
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
            view.Enable(kTypeCombo, false);
            break;
        default: break;
    }
}

void CUploadOptionsDlg::OnOK(vt::IDialogView& view) {
    // A number typed just before Enter has not been checked by its edit yet.
    if (!RecheckNumbers(view)) return;
    *callerSession_ = session_;
    options_.telephones = options_.levels;
    options_.comments = options_.levels;
    options_.alarmEntries = options_.levels;
    *callerOptions_ = options_;
    view.EndDialog(vt::kIdOk);
}
