#include "editor/alarm_flows.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "comms/comms_errors.h"
#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "comms/memory_upload_dialog.h"
#include "comms/upload_dialog.h"
#include "comms/upload_steps.h"
#include "editor/configuration_dialog.h"
#include "editor/edited_parts.h"
#include "editor/editor_rights.h"
#include "editor/editor_words.h"
#include "editor/held_under_rate.h"
#include "editor/port_choice.h"
#include "editor/site_settings.h"
#include "editor/stored_config_dialog.h"
#include "editor/upload_options_dialog.h"
#include "link/logger_identification.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "remote/remote_program_compose.h"
#include "remote/remote_program_dialog.h"
#include "remote/sms_sample_rate_dialog.h"
#include "sharedfiles/retry_file.h"
#include "suite/checked_format.h"
#include "suite/held_file_words.h"
#include "suite/logger_type_table.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"

namespace editor {

namespace {

constexpr int kIdOk = 1;
// The labels of the two boxes of the upload options.
constexpr int kLevelsBoxWord = 894;
constexpr int kProfilesBoxWord = 895;

// Logger types programmed remotely at a rate the user confirms in the sample-rate dialog.
constexpr std::array<std::uint8_t, 9> kSampleRateTypes = {12, 13, 63, 65, 67, 68, 69, 72, 84};

bool IsMemoryLogger(std::uint8_t type) {
    return type == 14 || type == 15;
}

// The download was asked for report data (exceedances, occurrences or minima and maxima).
bool ReportAsked(const DownloadOptions& options) {
    return options.exceedances != 0 || options.occurrences != 0 || options.minMax != 0;
}

bool HasText(const char* text) {
    return text != nullptr && text[0] != '\0';
}

// A site text of the model; a site never chosen has none, which reads as empty.
std::string_view TextOf(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// Owned copies of the model's site strings (none where a string is unset).
struct SiteCopy {
    std::optional<std::string> zoneId, zoneText, locationId, locationText;
};

std::optional<std::string> CopyOf(const char* text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

const char* PointerOf(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

SiteCopy CopySite(const CAlarmConfig& model) {
    return {CopyOf(model.GetZoneId()), CopyOf(model.GetZoneText()), CopyOf(model.GetLocationId()),
            CopyOf(model.GetLocationText())};
}

}  // namespace

RemoteRoute RemoteRouteOf(std::uint8_t loggerType) {
    if (std::find(kSampleRateTypes.begin(), kSampleRateTypes.end(), loggerType) != kSampleRateTypes.end())
        return RemoteRoute::SampleRateFirst;
    if (IsMemoryLogger(loggerType)) return RemoteRoute::FixedRate;
    return RemoteRoute::NotProgrammable;
}

std::optional<UploadEncoding> UploadEncodingOf(const SessionRecord& session, const CAlarmConfig& model,
                                               const std::string& dataFolder) {
    if (PortChoiceField(SessionFlow::Upload, session.connectionType))
        return UploadEncoding{UploadRoad::Serial, 0};
    const UploadRoad road =
        session.connectionType == kConnectionInternet ? UploadRoad::CommandFile : UploadRoad::Sms;
    switch (RemoteRouteOf(session.loggerType)) {
        case RemoteRoute::FixedRate: return UploadEncoding{road, kMemoryLoggerSampleRate};
        case RemoteRoute::SampleRateFirst:
            return UploadEncoding{road, CSmsSampleRateDlg::ProposedRate(dataFolder, TextOf(model.GetZoneId()),
                                                                        TextOf(model.GetLocationId()))};
        case RemoteRoute::NotProgrammable: break;
    }
    return std::nullopt;
}

CAlarmFlows::CAlarmFlows(FlowObjects objects, FlowRunners runners, const CUserSession* rights,
                         const CSuiteConfig* config, void* owner)
    : o_(objects),
      runners_(std::move(runners)),
      rights_(rights),
      config_(config != nullptr ? config : g_suiteConfig),
      owner_(owner) {}

CAlarmFlows::~CAlarmFlows() = default;
CAlarmFlows::CAlarmFlows(CAlarmFlows&&) noexcept = default;

std::optional<std::uint8_t> CAlarmFlows::PortOf(SessionFlow flow) const {
    const std::optional<ConfigField> field = PortChoiceField(flow, o_.session.connectionType);
    if (!field) return std::nullopt;
    return config_ != nullptr ? config_->GetRecord().U8(*field) : std::uint8_t{0};
}

bool CAlarmFlows::HasRight(int position) const {
    return rights_ == nullptr || HasEditorRight(*rights_, static_cast<EditorRight>(position));
}

LinkDialogSetup CAlarmFlows::LinkSetup() const {
    LinkDialogSetup setup;
    setup.frameModel = &o_.model;
    setup.frameSession = &o_.session;
    setup.dataFolder = dataFolder_;
    setup.images = images_;
    setup.officeNames = officeNames_;
    setup.selectLocation = runners_.selectLocation;
    return setup;
}

SiteTexts CAlarmFlows::ModelSite() const {
    return {o_.model.GetZoneId(), o_.model.GetZoneText(), o_.model.GetLocationId(),
            o_.model.GetLocationText()};
}

int CAlarmFlows::RunExchange(CCommsDlg& dialog) {
    if (!runners_.runExchange) return CCommsDlg::kIdCancel;
    // Every session reads the logger's information block, which names the logger's site by its
    // ids alone and so drops the zone and location names. While the logger holds the ids of the
    // chosen site, its names still belong to it and are put back; beside the ids of another site
    // they would be wrong and stay dropped.
    const SiteCopy before = CopySite(o_.model);
    const int answer = runners_.runExchange(owner_, dialog);
    const SiteCopy after = CopySite(o_.model);
    if (after.zoneId == before.zoneId && after.locationId == before.locationId && !after.zoneText &&
        !after.locationText)
        o_.model.SetSite(PointerOf(before.zoneId), PointerOf(before.zoneText), PointerOf(before.locationId),
                         PointerOf(before.locationText));
    return answer;
}

void CAlarmFlows::RunDownloadFlow() {
    if (!HasRight(static_cast<int>(EditorRight::Download))) return;
    const std::string caption = Word(kDownloadCaptionWord);
    // One dialog for the whole flow: each showing starts from the copies its last OK wrote.
    CConfigurationDlg dialog(LinkSetup(), &o_.session, &o_.download, ModelSite(), caption.c_str());
    o_.session.sessionMode = kSessionModeNormal;
    while (dialog.DoModal(owner_) == kIdOk) {
        o_.model.ApplyLoggerType(o_.session.loggerType, 0);
        if (o_.download.loadOnly != 0) {
            SetChannelPairsFlag(1, o_.session.loggerType, &o_.model.Image());
            SetAlarmType10Flag(1, o_.session.loggerType, &o_.model.Image());
            OpenAlarmEditor();
            continue;
        }
        const std::uint8_t port = PortOf(SessionFlow::Download).value_or(0);
        if (NeedsLoggerProbe(o_.session.loggerType) && !Identify(port)) continue;

        o_.session.portIndex = port;
        o_.session.baudRate = static_cast<std::uint32_t>(BaudCodeToRate(o_.session.baudCode));
        o_.session.crMode = 1;
        // The download reads only the report parts asked of it: nothing of an earlier logger's
        // report may stay beside them, nor stand for a report when the download fails.
        ClearReport();
        {
            CDownloadDlg download(&o_.download, &o_.session, &o_.model);
            if (RunExchange(download) != kIdOk) continue;
        }
        if (ReportAsked(o_.download)) reportSite_ = ModelSiteIds();
        const int family = o_.model.GetProfileFamily();
        if (o_.download.profiles != 0 && family != 1 && family != 2)
            vt::Ui().MessageBox(owner_, Word(kNoProfilesTextWord), Word(kNoProfilesCaptionWord),
                                vt::BoxIcon::Warning, vt::BoxButtons::Ok);
        OpenAlarmEditor();
    }
}

bool CAlarmFlows::Identify(std::uint8_t portIndex) {
    SessionRecord& s = o_.session;
    const std::int32_t savedMode = s.sessionMode;
    s.loggerType = kUnknownLoggerType;
    s.sessionMode = kSessionModeIdentifyOnly;
    s.portIndex = portIndex;
    s.baudRate = static_cast<std::uint32_t>(BaudCodeToRate(s.baudCode));
    s.crMode = 1;
    int answer;
    std::uint32_t foundBaud;
    {
        CDownloadDlg probe(&o_.download, &s, &o_.model);
        answer = RunExchange(probe);
        // The rate the link ended on: identification may have moved it.
        foundBaud = probe.Session().baudRate;
    }
    const std::uint8_t modelType = o_.model.GetLoggerType();
    if (answer == kIdOk && (s.loggerType == kUnknownLoggerType || s.loggerType != modelType)) {
        s.loggerType = modelType;
        s.channelCount = LoggerTypeChannelCount(modelType);
        s.baudRate = foundBaud;
        s.baudCode = static_cast<std::uint8_t>(BaudRateToCode(static_cast<std::int32_t>(foundBaud)));
    }
    s.sessionMode = savedMode;
    return answer == kIdOk;
}

std::pair<std::string, std::string> CAlarmFlows::ModelSiteIds() const {
    return {std::string(TextOf(o_.model.GetZoneId())), std::string(TextOf(o_.model.GetLocationId()))};
}

void CAlarmFlows::ClearReport() {
    reportSite_.reset();
    CAlarmConfig& m = o_.model;
    // The logger's alarm table names the channel and type of each exceedance's entry.
    m.ForgetLoggerAlarmTable();
    m.SetExceedancesRaw(
        std::array<std::uint8_t, CAlarmConfig::kExceedances * CAlarmConfig::kExceedanceRecordSize>{});
    for (int channel = 0; channel < CAlarmConfig::kChannels; ++channel) {
        m.SetMinMaxRaw(channel, std::array<std::uint8_t, CAlarmConfig::kMinMaxTableSize>{});
        m.SetOccurrencesRaw(channel, std::array<std::uint8_t, CAlarmConfig::kOccurrenceBlockSize>{});
    }
}

bool CAlarmFlows::ReportIsOfModelSite() const {
    return reportSite_ && *reportSite_ == ModelSiteIds();
}

void CAlarmFlows::OpenAlarmEditor() {
    if (!runners_.runEditor) return;
    // A report belongs to the logger it was read from: under another site there is none to show.
    const bool reportWanted = ReportAsked(o_.download) && ReportIsOfModelSite();
    AlarmEditorContext context{
        o_.model,
        o_.session,
        rights_,
        {images_, officeNames_, dataFolder_, owner_},
        reportWanted,
        [this](bool profilesAvailable) { return UploadConfiguration(profilesAvailable); },
        [this] { return SaveAlarmConfiguration(); }};
    // What this editor changes is what differs from the model as it opens.
    opened_ = std::make_unique<CAlarmConfig>();
    opened_->CopyFrom(o_.model);
    runners_.runEditor(context);
    opened_.reset();
}

bool CAlarmFlows::RunUploadFlow(bool profilesAvailable) {
    if (!HasRight(static_cast<int>(EditorRight::Upload))) return false;
    const std::string caption = Word(kUploadCaptionWord);
    // The values the editor shows were worked out for the link the session held until now.
    const std::optional<UploadEncoding> shownWith = UploadEncodingOf(o_.session, o_.model, dataFolder_);
    {
        CUploadOptionsDlg options(LinkSetup(), &o_.session, &o_.upload, profilesAvailable, ModelSite(),
                                  caption.c_str(), runners_.selectFtpSite);
        if (options.DoModal(owner_) != kIdOk) return false;
    }
    if (!ConfirmEditedPartsSent()) return false;
    SessionRecord& s = o_.session;
    const std::optional<std::uint8_t> port = PortOf(SessionFlow::Upload);
    if (!port) return RunRemoteProgramming(shownWith);
    if (PortIndexEndsUpload(*port)) return false;

    SessionRecord planned = s;
    planned.portIndex = *port;
    planned.baudRate = static_cast<std::uint32_t>(BaudCodeToRate(planned.baudCode));
    planned.crMode = 1;
    ApplyInterfaceDeviceRule(&planned, config_);
    // Asked before the record changes, so that going back leaves it as it was. The type is the
    // one the session will talk to, after the interface device's rule.
    const bool longCommentSent =
        !IsMemoryLogger(planned.loggerType) &&
        UploadSendsLongComment(planned.loggerType,
                               LoggerUsesBinaryProtocol(planned.loggerType, o_.model.Image().Block()));
    if (!ConfirmUnsentLongComment(longCommentSent)) return false;
    s = planned;
    if (IsMemoryLogger(s.loggerType)) {
        CMemoryUploadDlg upload(&o_.upload, &s, &o_.model);
        return RunExchange(upload) == kIdOk;
    }
    CUploadDlg upload(&o_.upload, &s, &o_.model);
    return RunExchange(upload) == kIdOk;
}

bool CAlarmFlows::ConfirmUnsentTelephones() {
    // Every part the road leaves out, the telephone numbers among them, in one question.
    const std::string text = CRemoteProgramDlg::LeftOutQuestion(
        o_.model, o_.upload, o_.session.connectionType == kConnectionInternet);
    if (text.empty()) return true;
    return vt::Ui().MessageBox(owner_, text, Word(kUploadCaptionWord), vt::BoxIcon::Warning,
                               vt::BoxButtons::OkCancel) == vt::BoxAnswer::Ok;
}

bool CAlarmFlows::ConfirmUnsentLongComment(bool longCommentSent) {
    if (longCommentSent || o_.upload.comments == 0) return true;
    // A six-alarm logger's editor shows no long comment: one left in memory from another site is
    // nothing the engineer typed for this logger, and nothing is asked about it.
    if (HasSixteenAlarms(o_.model.GetLoggerType(), &o_.model.Image()) == 0) return true;
    const char* longComment = o_.model.GetLongComment();
    if (longComment == nullptr || longComment[0] == '\0') return true;
    return vt::Ui().MessageBox(owner_, Word(kLongCommentNotSentWord), Word(kUploadCaptionWord),
                               vt::BoxIcon::Warning, vt::BoxButtons::OkCancel) == vt::BoxAnswer::Ok;
}

bool CAlarmFlows::ConfirmEditedPartsSent() {
    if (!opened_) return true;
    const std::vector<LeftOutPart> parts = PartsLeftOut(FindEditedParts(o_.model, *opened_), o_.upload,
                                                        o_.session.loggerType, o_.model.GetProfileFamily());
    if (parts.empty()) return true;
    const std::string text = LeftOutQuestion(parts, Word(kLevelsBoxWord), Word(kProfilesBoxWord));
    return vt::Ui().MessageBox(owner_, text, Word(kUploadCaptionWord), vt::BoxIcon::Warning,
                               vt::BoxButtons::OkCancel) == vt::BoxAnswer::Ok;
}

bool CAlarmFlows::ConfirmHeldLevels(const std::optional<UploadEncoding>& shownWith, int sampleRate) {
    if (o_.upload.levels == 0) return true;
    const UploadRoad road =
        o_.session.connectionType == kConnectionInternet ? UploadRoad::CommandFile : UploadRoad::Sms;
    const std::vector<HeldLevelChange> changes =
        LevelsHeldOtherwise(o_.model, shownWith, UploadEncoding{road, sampleRate});
    if (changes.empty()) return true;
    const std::string text = HeldLevelsQuestion(CSmsSampleRateDlg::RateTextOf(sampleRate), changes);
    return vt::Ui().MessageBox(owner_, text, Word(kUploadCaptionWord), vt::BoxIcon::Warning,
                               vt::BoxButtons::OkCancel) == vt::BoxAnswer::Ok;
}

bool CAlarmFlows::RunRemoteProgramming(const std::optional<UploadEncoding>& shownWith) {
    const RemoteRoute route = RemoteRouteOf(o_.session.loggerType);
    if (route == RemoteRoute::NotProgrammable) {
        ShowErrorBox(owner_, "%s", Word(kNoRemoteProgrammingWord).c_str());
        return false;
    }
    // Before anything is asked or sent: a number the user typed is never left behind unsaid.
    if (!ConfirmUnsentTelephones()) return false;
    // An SMS and a command file carry the short comment only.
    if (!ConfirmUnsentLongComment(false)) return false;
    int rate = kMemoryLoggerSampleRate;
    if (route == RemoteRoute::SampleRateFirst) {
        CSmsSampleRateDlg rates(TextOf(o_.model.GetZoneId()), TextOf(o_.model.GetLocationId()));
        if (!dataFolder_.empty()) rates.SetDataFolder(dataFolder_);
        if (vt::Ui().RunDialog(owner_, rates) != kIdOk) return false;
        rate = rates.GetSampleRate();
    }
    // Nothing has gone yet: the levels as the logger will hold them under this rate.
    if (!ConfirmHeldLevels(shownWith, rate)) return false;
    CRemoteProgramDlg remote(&o_.upload, &o_.session, &o_.model, rate, 0);
    if (config_) remote.SetConfig(config_);
    if (runners_.sender) remote.SetSender(runners_.sender);
    return vt::Ui().RunDialog(owner_, remote) == kIdOk;
}

bool CAlarmFlows::SaveAlarmConfiguration() {
    if (!HasRight(static_cast<int>(EditorRight::SaveStoredConfig))) return false;
    if (!HasText(o_.model.GetZoneId()) || !HasText(o_.model.GetLocationId())) {
        vt::Ui().MessageBox(owner_, Word(kNoSiteTextWord), Word(kNoSiteCaptionWord), vt::BoxIcon::Error,
                            vt::BoxButtons::Ok);
        return false;
    }
    CStoredConfigDlg dialog(o_.model, DataFolderOrNull());
    if (dialog.DoModal(owner_) != kIdOk) return false;
    int cause = kCauseNone;
    if (SaveStoredConfig(o_.model, dialog.GetNumber(), dialog.GetComment().c_str(), DataFolderOrNull(),
                         &cause) == 1)
        return true;
    // The old file, if any, is still in place; the user is told nothing was written, and why
    // when the disk is full or another program held the file.
    const std::string text =
        cause == kCauseDiskFull
            ? Word(kSaveDiskFullWord)
            : WriteFailedText(kSaveFailedText, cause,
                              StoredConfigPath(o_.model, dialog.GetNumber(), DataFolderOrNull()));
    vt::Ui().MessageBox(owner_, text, Word(kNoSiteCaptionWord), vt::BoxIcon::Error, vt::BoxButtons::Ok);
    return false;
}

void CAlarmFlows::LoadSiteSettings(std::string_view dataFolder, const LocationChoice& choice) {
    const std::string folder(dataFolder);
    editor::LoadSiteSettings(o_.model, o_.session, folder.empty() ? nullptr : folder.c_str(),
                             choice.zoneId.c_str(), choice.zoneText.c_str(), choice.locationId.c_str(),
                             choice.locationText.c_str());
}

}  // namespace editor
