// The program's main roads as chains of modal dialogs over the main frame's objects: the
// download flow (configuration dialog, identification, download session, alarm editor, again
// until the configuration dialog is cancelled), the upload flow (upload options, then the
// serial upload session or remote programming by SMS or over the internet) and the save flow
// (a numbered stored configuration of the site). Every flow checks its right first and does
// nothing without it. The flows keep no state between runs beyond the objects they are given.
//
// No wx here: the dialogs run through the UI services (vt::Ui().RunDialog), the exchange
// sessions and the alarm editor through the runners the caller supplies, so tests drive every
// decision with fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editor/editor_flows.h"
#include "editor/link_dialog.h"
#include "editor/port_choice.h"
#include "logger/held_values.h"
#include "logger/session_records.h"

class CAlarmConfig;
class CCommandFileSender;
class CCommsDlg;
class CSuiteConfig;
class CUserSession;

namespace editor {

// What the main frame owns for the whole run and lends the flows.
struct FlowObjects {
    CAlarmConfig& model;
    SessionRecord& session;
    DownloadOptions& download;
    UploadOptions& upload;
};

// How the flows reach what is not plain dialog logic.
struct FlowRunners {
    // Runs an exchange session (download, upload, memory upload) modally; IDOK (1) or not.
    std::function<int(void* owner, CCommsDlg& dialog)> runExchange;
    // Runs the alarm editor; without one the editor step is passed over.
    RunAlarmEditorFn runEditor;
    // The location chooser of the link dialogs' site buttons (empty: the location library's).
    std::function<int(void* owner, const std::string& title, LocationChoice& choice)> selectLocation;
    // The FTP site chooser of the upload options (empty: the configuration library's).
    std::function<int()> selectFtpSite;
    // The internet sender of remote programming (null: the one over libcurl).
    CCommandFileSender* sender = nullptr;
};

// Words the flows show.
inline constexpr int kDownloadCaptionWord = 849;
inline constexpr int kUploadCaptionWord = 850;
inline constexpr int kNoSiteCaptionWord = 852;
inline constexpr int kNoSiteTextWord = 853;
inline constexpr int kNoProfilesTextWord = 992;
inline constexpr int kNoProfilesCaptionWord = 993;
inline constexpr int kNoRemoteProgrammingWord = 1011;
// The question before a remote upload that leaves telephone numbers behind, by road (words of
// the program's own list): an SMS, a command file, and a command file that carries no slot.
inline constexpr int kSmsSlotsNotSentWord = 2310;
inline constexpr int kInternetSlotsNotSentWord = 2311;
inline constexpr int kInternetNoSlotsSentWord = 2312;
// The question before an upload that leaves the long comment behind.
inline constexpr int kLongCommentNotSentWord = 2313;
// What a stored configuration that could not be written shows, and what one shows that the
// full disk of the data folder refused (a word of the program's own list).
inline constexpr const char* kSaveFailedText = "The stored configuration could not be written.";
inline constexpr int kSaveDiskFullWord = 2120;
// The sample rate that loggers of types 14 and 15 are programmed remotely with.
inline constexpr int kMemoryLoggerSampleRate = 900;

// How remote programming goes for a logger type: the SMS sample-rate dialog first, straight
// to remote programming at 900 s, or not at all.
enum class RemoteRoute { SampleRateFirst, FixedRate, NotProgrammable };
RemoteRoute RemoteRouteOf(std::uint8_t loggerType);

// How the upload that the session record's link takes would encode the model's values: over
// the serial link, or by SMS or command file with the sample rate the remote road proposes
// first. None where no upload could go (a logger type without remote programming).
std::optional<UploadEncoding> UploadEncodingOf(const SessionRecord& session, const CAlarmConfig& model,
                                               const std::string& dataFolder);

class CAlarmFlows {
public:
    // `rights` and `config` are not owned; null rights grant everything, a null configuration
    // is the program's. `owner` is the native owner of every dialog and box.
    CAlarmFlows(FlowObjects objects, FlowRunners runners, const CUserSession* rights,
                const CSuiteConfig* config, void* owner = nullptr);
    ~CAlarmFlows();
    CAlarmFlows(CAlarmFlows&&) noexcept;

    // Where the site folders, the logger database and the FTP list are (empty: the
    // configuration's).
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    void SetServices(const CTypeImageList* images, const COfficeNames* officeNames) {
        images_ = images;
        officeNames_ = officeNames;
    }

    void RunDownloadFlow();
    void OpenAlarmEditor();
    // True when an upload or remote-programming session ended with OK.
    bool RunUploadFlow(bool profilesAvailable);
    bool UploadConfiguration(bool profilesAvailable) { return RunUploadFlow(profilesAvailable); }
    // True when a stored configuration was written.
    bool SaveAlarmConfiguration();
    // The settings of a site picked by the location chooser into the model and session record.
    void LoadSiteSettings(std::string_view dataFolder, const LocationChoice& choice);

private:
    bool HasRight(int position) const;
    LinkDialogSetup LinkSetup() const;
    SiteTexts ModelSite() const;
    const char* DataFolderOrNull() const { return dataFolder_.empty() ? nullptr : dataFolder_.c_str(); }
    // The port index of the session's connection type; none where the flow takes no port.
    std::optional<std::uint8_t> PortOf(SessionFlow flow) const;
    // Runs a session; the model keeps the names of its site while the logger holds that site.
    int RunExchange(CCommsDlg& dialog);
    // Identifies the logger before a download; false when the run did not answer OK.
    bool Identify(std::uint8_t portIndex);
    // `shownWith`: the encoding the editor showed the values with.
    bool RunRemoteProgramming(const std::optional<UploadEncoding>& shownWith);
    // When parts edited in the open editor are left out by the upload options, says which and
    // asks whether to go on; true when none is left out or the user goes on.
    bool ConfirmEditedPartsSent();
    // When a level that the remote upload sends shows otherwise under the chosen sample rate
    // than the editor showed it, shows both and asks whether to go on; true when none does or
    // the user goes on.
    bool ConfirmHeldLevels(const std::optional<UploadEncoding>& shownWith, int sampleRate);
    // When the remote road leaves numbers of the telephone slots behind, says which and asks
    // whether to go on; true when nothing is left behind or the user goes on.
    bool ConfirmUnsentTelephones();
    // When the comments are chosen and the upload does not send the model's long comment, says
    // so and asks whether to go on; true when nothing is left behind or the user goes on.
    bool ConfirmUnsentLongComment(bool longCommentSent);
    // The model's site as zone and location id (empty texts where none is set).
    std::pair<std::string, std::string> ModelSiteIds() const;
    // Forgets the report the model holds (with the logger's alarm table that names its entries'
    // channels and types), before a download reads the parts asked of it.
    void ClearReport();
    // The report the model holds was read from the logger of the model's site.
    bool ReportIsOfModelSite() const;

    FlowObjects o_;
    FlowRunners runners_;
    const CUserSession* rights_;
    const CSuiteConfig* config_;
    void* owner_;
    std::string dataFolder_;
    const CTypeImageList* images_ = nullptr;
    const COfficeNames* officeNames_ = nullptr;
    // The model as the open editor found it; none while no editor is open.
    std::unique_ptr<CAlarmConfig> opened_;
    // The site whose logger the model's report was read from; none while it holds none.
    std::optional<std::pair<std::string, std::string>> reportSite_;
};

}  // namespace editor
