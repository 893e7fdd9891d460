#include "comms/download_dialog.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "comms/comms_errors.h"
#include "comms/info_comment_places.h"
#include "link/logger_connection.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

constexpr int kWordCaption = 842;
constexpr int kWordIdentify = 479;
constexpr int kWordTelephones = 821;
constexpr int kWordLevels = 822;
constexpr int kWordComments = 823;
constexpr int kWordAlarmTable = 824;
constexpr int kWordExceedances = 825;
constexpr int kWordMinMax = 826;
constexpr int kWordOccurrences = 827;
constexpr int kWordProfile = 828;
constexpr int kWordDailyProfile = 965;
constexpr int kWordDifferentials = 1030;
constexpr int kWordAreaFailed = 1050;
constexpr int kWordFirmware = 1051;
constexpr int kDownloadLeftIcon = 219;   // from the logger
constexpr int kDownloadRightIcon = 218;  // to the computer

constexpr int kInfoPreDelayMs = 1500;
constexpr int kSettleSeconds = 4;
constexpr std::uint8_t kSettleType = 51;
constexpr int kCableConnection = 1;

// Logger types whose information block may name another type than the one asked for.
constexpr std::uint8_t kBlockTypedLoggers[] = {12, 13, 56, 60, 63, 65, 66, 67, 68, 69, 72, 84};
// Logger types that keep comments.
constexpr std::uint8_t kCommentTypes[] = {1, 2, 51, 52};

template <typename Range>
bool Holds(const Range& range, std::uint8_t value) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

bool IsMemoryType(std::uint8_t type) {
    return type == 14 || type == 15;
}

// The first N bytes of a reply block, when it holds them (a view into the caller's block,
// which must outlive it).
template <std::size_t N>
std::optional<std::span<const std::uint8_t, N>> Fixed(const InfoBlock& block) {
    if (!block || block->size() < N) return std::nullopt;
    return std::span<const std::uint8_t, N>(block->data(), N);
}

}  // namespace

CDownloadDlg::CDownloadDlg(const DownloadOptions* options, SessionRecord* record, CAlarmConfig* model)
    : CCommsDlg(WordText(kWordCaption), CommsSetupFromSession(*record)), model_(model), options_(options) {
    ApplyInterfaceDeviceRule(record, g_suiteConfig);
    session_ = *record;
    SetIcons(kDownloadLeftIcon, kDownloadRightIcon);
}

int CDownloadDlg::AddSteps(int position) {
    firstSessionStep_ = position;
    position = PutStep(position, STEP_IDENTIFY);
    if (session_.sessionMode == kSessionModeIdentifyOnly) return position;
    const std::uint8_t type = Type();
    if (IsMemoryType(type)) {
        for (std::int32_t code : {STEP_STATUS_AREA, STEP_SETUP_AREA, STEP_RUN_STATE, STEP_ALARM_AREA})
            position = PutStep(position, code);
        return position;
    }
    const DownloadOptions& o = *options_;
    const int channels = std::clamp(session_.channelCount, 0, CAlarmConfig::kChannels);
    const int family = GetProfileFamily(type, nullptr, -1);
    if (o.telephones) position = PutStep(position, STEP_TELEPHONES);
    if (o.levels) position = PutStep(position, STEP_LEVELS);
    if (o.comments && Holds(kCommentTypes, type)) position = PutStep(position, STEP_COMMENTS);
    if (o.alarmEntries) {
        position = PutStep(position, STEP_ALARM_TABLE);
        position = PutStep(position, STEP_DIFFERENTIALS);
    }
    if (o.profiles) {
        if (family == 1) {
            if (o.profileChoice == 0 || o.profileChoice == 1) {
                for (int c = 0; c < channels; ++c) position = PutStep(position, STEP_PROFILE_FIRST + c);
            } else if (const int code = 38 + o.profileChoice;
                       code >= STEP_PROFILE_FIRST && code <= STEP_PROFILE_LAST) {
                // The chosen channel's profile alone (a choice outside the channels asks nothing).
                position = PutStep(position, code);
            }
        } else if (family == 2) {
            // The hourly profiles come one channel a request: the read names its channel in
            // the command's channel mask.
            for (int c = 0; c < channels; ++c) position = PutStep(position, STEP_PROFILE_FIRST + c);
        }
    }
    if (o.exceedances) position = PutStep(position, STEP_EXCEEDANCES);
    if (o.minMax)
        for (int c = 0; c < channels; ++c) position = PutStep(position, STEP_MIN_MAX_FIRST + c);
    if (o.occurrences && family != 0)
        for (int c = 0; c < channels; ++c) position = PutStep(position, STEP_OCCURRENCES_FIRST + c);
    return position;
}

void CDownloadDlg::RebuildSessionSteps() {
    const StepList kept = steps_;
    const int first = firstSessionStep_;
    const int count = AddSteps(0);
    const StepList fresh = steps_;
    steps_ = kept;
    firstSessionStep_ = first;
    int i = first;
    for (int k = 0; k < count; ++k) i = PutStep(i, fresh[static_cast<std::size_t>(k)]);
    sessionEnd_ = i;
    FillEnd(AddClosingSteps(i));
}

void CDownloadDlg::Retype(std::uint8_t type) {
    model_->ApplyLoggerType(type, 0);
    session_.loggerType = type;
    RebuildSessionSteps();
    SetLoggerType(type);
    UpdateCaption(session_.baudRate);
}

int CDownloadDlg::IssueStep() {
    CLoggerConnection* c = Connection();
    while (stepIndex_ < kStepListSize) {
        const std::int32_t code = CurrentCode();
        // A step passed over, or a code of no session of this kind, starts nothing.
        if (code == STEP_PASSED_OVER || code > STEP_ALARM_AREA) return -1;
        if (code < STEP_SESSION_FIRST) return 0;
        if (c == nullptr) return -1;
        const std::uint8_t type = Type();
        const auto block = std::span<const std::uint8_t>(model_->Image().Block());
        // What the reply of this step's request carries, as its reader takes it: the bar then
        // ends where the reply ends, and the time left is estimated from there.
        c->ExpectReplyBytes(ReplyBytesOf(code));
        if ((code >= STEP_MIN_MAX_FIRST && code <= STEP_MIN_MAX_LAST &&
             !model_->IsChannelEnabled(code - STEP_MIN_MAX_FIRST)) ||
            (code >= STEP_OCCURRENCES_FIRST && code <= STEP_OCCURRENCES_LAST &&
             !model_->IsChannelEnabled(code - STEP_OCCURRENCES_FIRST))) {
            ++stepIndex_;
            continue;
        }
        if (code == STEP_DIFFERENTIALS) {
            SetStatusText(WordText(kWordDifferentials));
            const int started = c->RequestDifferentialBlock(type, block);
            if (started == -1) {
                ++stepIndex_;
                continue;
            }
            return started;
        }
        if (code >= STEP_STATUS_AREA && !IsMemoryType(type)) return -1;
        if (code >= STEP_STATUS_AREA) {
            SetStatusText(WordText(kWordIdentify) + " " + std::to_string(code - STEP_STATUS_AREA + 2));
            switch (code) {
                case STEP_STATUS_AREA: return c->RequestStatusArea(type);
                case STEP_SETUP_AREA: return c->RequestSetupArea(type);
                case STEP_RUN_STATE: return c->RequestRunState(type, 0, 0);
                default:
                    return c->RequestAlarmArea(type, 0, kAlarmAreaAddress, LoggerInfoImage::kAlarmAreaSize,
                                               0);
            }
        }
        if (code >= STEP_PROFILE_FIRST && code <= STEP_PROFILE_LAST) {
            const int channel = code - STEP_PROFILE_FIRST + 1;
            if (model_->GetProfileFamily() == 2)
                SetStatusText(WordText(kWordDailyProfile));
            else
                SetStatusText(vt::CheckedFormat(WordText(kWordProfile), {channel}));
            return c->RequestProfileBlock(type, channel, block);
        }
        if (code >= STEP_MIN_MAX_FIRST && code <= STEP_MIN_MAX_LAST) {
            const int channel = code - STEP_MIN_MAX_FIRST + 1;
            SetStatusText(vt::CheckedFormat(WordText(kWordMinMax), {channel}));
            return c->RequestMinMaxBlock(type, channel);
        }
        if (code >= STEP_OCCURRENCES_FIRST && code <= STEP_OCCURRENCES_LAST) {
            const int channel = code - STEP_OCCURRENCES_FIRST + 1;
            SetStatusText(vt::CheckedFormat(WordText(kWordOccurrences), {channel}));
            return c->RequestOccurrenceBlock(type, channel);
        }
        switch (code) {
            case STEP_IDENTIFY:
                SetStatusText(WordText(kWordIdentify));
                if (type == kUnknownLoggerType) return c->StartIdentification() ? 0 : -1;
                return c->RequestInfoBlock(type, block, session_.connectionType == kCableConnection,
                                           kInfoPreDelayMs, true);
            case STEP_TELEPHONES:
                SetStatusText(WordText(kWordTelephones));
                return c->RequestTelephoneBlock(type, block);
            case STEP_LEVELS: SetStatusText(WordText(kWordLevels)); return c->RequestLevelBlock(type, block);
            case STEP_COMMENTS:
                SetStatusText(WordText(kWordComments));
                return c->RequestCommentBlock(type, block);
            case STEP_ALARM_TABLE:
                SetStatusText(WordText(kWordAlarmTable));
                return c->RequestAlarmTableBlock(type, block);
            case STEP_EXCEEDANCES:
                SetStatusText(WordText(kWordExceedances));
                return c->RequestExceedanceBlock(type, block);
            default: return -1;
        }
    }
    return 0;
}

std::int32_t CDownloadDlg::ReplyBytesOf(std::int32_t code) const {
    const std::uint8_t type = Type();
    const bool binary = LoggerUsesBinaryProtocol(type, model_->Image().Block());
    if (code >= STEP_PROFILE_FIRST && code <= STEP_PROFILE_LAST)
        return binary ? kHourlyProfileSizePerChannel : kQuarterHourBlockSize;
    if (code >= STEP_MIN_MAX_FIRST && code <= STEP_MIN_MAX_LAST) return kMinMaxBlockSize;
    if (code >= STEP_OCCURRENCES_FIRST && code <= STEP_OCCURRENCES_LAST) return kOccurrenceBlockSize;
    switch (code) {
        case STEP_TELEPHONES: return kTelephoneBlockSize;
        case STEP_LEVELS: return std::max(LevelBlockSize(type, session_.channelCount), 0);
        case STEP_COMMENTS: return kCommentBlockSize;
        case STEP_ALARM_TABLE: return kAlarmTableBlockSize;
        case STEP_EXCEEDANCES: return kExceedanceBlockSize;
        case STEP_DIFFERENTIALS: return kDifferentialBlockSize;
        default: return 0;  // the information block and the memory areas: their own sizes
    }
}

int CDownloadDlg::OnReply() {
    if (Result() != 0) return 0;
    const std::int32_t code = CurrentCode();
    if (code >= STEP_SESSION_FIRST && Connection() != nullptr) {
        if (code == STEP_IDENTIFY)
            ReadIdentification();
        else
            ReadReply(code);
    }
    // A logger of this type needs a moment after the carrier before it listens.
    if (code == STEP_DIAL && Result() == 0 && Type() == kSettleType) BusyWait(kSettleSeconds, 0);
    return 0;
}

void CDownloadDlg::ReadReply(std::int32_t code) {
    CLoggerLink& link = *Connection();
    CAlarmConfig& m = *model_;
    const std::uint8_t type = Type();
    const auto block = std::span<const std::uint8_t>(m.Image().Block());
    const int channels = std::clamp(session_.channelCount, 0, CAlarmConfig::kChannels);
    // A reply that cannot be read ends the session with an error: going on would end as success
    // with the model still holding what it held before for that block.
    const auto areaRead = [this](int ok) {
        if (!ok) SetResult(kErrorAreaRead);
        return ok != 0;
    };
    if (code >= STEP_PROFILE_FIRST && code <= STEP_PROFILE_LAST) {
        if (LoggerUsesBinaryProtocol(type, block)) {
            const InfoBlock b = CLoggerInfo::ReadHourlyProfileBlock(link, 1);
            auto f = Fixed<CAlarmConfig::kHourlyBlockSize>(b);
            if (areaRead(f.has_value())) m.SetHourlyProfilesRaw(code - STEP_PROFILE_FIRST, *f);
        } else {
            const InfoBlock b = CLoggerInfo::ReadQuarterHourBlock(link);
            auto f = Fixed<CAlarmConfig::kQuarterHourBlockSize>(b);
            if (areaRead(f.has_value())) m.SetQuarterHourProfilesRaw(code - STEP_PROFILE_FIRST, *f);
        }
        return;
    }
    if (code >= STEP_MIN_MAX_FIRST && code <= STEP_MIN_MAX_LAST) {
        const InfoBlock b = ReadMinMaxBlock(link, type, block);
        auto f = Fixed<CAlarmConfig::kMinMaxTableSize>(b);
        if (areaRead(f.has_value())) m.SetMinMaxRaw(code - STEP_MIN_MAX_FIRST, *f);
        return;
    }
    if (code >= STEP_OCCURRENCES_FIRST && code <= STEP_OCCURRENCES_LAST) {
        const InfoBlock b = ReadOccurrenceBlock(link, type, block);
        auto f = Fixed<CAlarmConfig::kOccurrenceBlockSize>(b);
        if (areaRead(f.has_value())) m.SetOccurrencesRaw(code - STEP_OCCURRENCES_FIRST, *f);
        return;
    }
    switch (code) {
        case STEP_TELEPHONES:
            if (const InfoBlock b = ReadTelephoneBlock(link, type, block); areaRead(b.has_value()))
                m.SetTelephoneBlockRaw(*b);
            break;
        case STEP_LEVELS:
            if (const InfoBlock b = ReadLevelBlock(link, type, channels, block); areaRead(b.has_value()))
                m.SetLevelBlockRaw(*b, channels, LoggerUsesBinaryProtocol(type, block) ? 1 : 0);
            break;
        case STEP_COMMENTS:
            if (const InfoBlock b = ReadCommentBlock(link, type, block); areaRead(b.has_value()))
                m.SetCommentBlockRaw(*b);
            break;
        case STEP_ALARM_TABLE: {
            const InfoBlock b = ReadAlarmTableBlock(link, type, block);
            auto f = Fixed<CAlarmConfig::kAlarmTableSize>(b);
            if (areaRead(f.has_value())) m.SetAlarmTableRaw(*f);
            break;
        }
        case STEP_EXCEEDANCES: {
            const InfoBlock b = ReadExceedanceBlock(link, type, block);
            auto f = Fixed<CAlarmConfig::kExceedances * CAlarmConfig::kExceedanceRecordSize>(b);
            if (areaRead(f.has_value())) m.SetExceedancesRaw(*f);
            break;
        }
        case STEP_DIFFERENTIALS:
            if (const InfoBlock b = ReadDifferentialBlock(link); areaRead(b.has_value()))
                m.SetDifferentialBlockRaw(*b);
            break;
        case STEP_STATUS_AREA: areaRead(m.ReadStatusArea(link, type)); break;
        case STEP_SETUP_AREA: areaRead(m.ReadSetupArea(link, type)); break;
        case STEP_RUN_STATE:
            if (areaRead(m.ReadRunState(link, type))) m.ApplyLoggerType(type, 1);
            break;
        case STEP_ALARM_AREA:
            if (areaRead(m.ReadAlarmArea(link, type))) m.LoadFromLoggerSetup();
            break;
        default: break;
    }
}

void CDownloadDlg::ReadIdentification() {
    CLoggerConnection& c = *Connection();
    CAlarmConfig& m = *model_;
    if (Type() == kUnknownLoggerType) {
        // The probes waited the identification's short time-outs; every request from here on
        // waits those of the link.
        c.UpdateTimeouts();
        const std::uint8_t found = c.GetIdentifiedType();
        m.ApplyLoggerType(found, 0);
        session_.loggerType = found;
        RebuildSessionSteps();
        // The identification step runs again for the type found (never again for a logger
        // still unknown, so the list always moves on).
        if (found != kUnknownLoggerType) --stepIndex_;
        SetLoggerType(found);
        session_.baudRate = static_cast<std::uint32_t>(c.BaudRate());
        UpdateCaption(static_cast<std::int32_t>(session_.baudRate));
    } else if (Holds(kBlockTypedLoggers, Type())) {
        m.IdentifyLogger(c, Type(), 1, nullptr);
        const std::uint8_t named = c.LoggerTypeFromInfoBlock(m.Image().Block());
        if (named != Type()) Retype(named);
    }
    const int read = m.IdentifyLogger(c, Type(), 1, nullptr);
    // Without the information block nothing read after it can be placed.
    if (!read) SetResult(kErrorAreaRead);
    if (read && IsMemoryType(Type())) {
        if (!m.IsFirmwareSupported())
            SetResult(kErrorFirmware);
        else
            session_.loggerType = m.GetLoggerType();
    }
    if (Result() != 0) return;
    const std::uint8_t type = Type();
    if (IsMemoryType(type)) {
        m.ApplyLoggerType(type, 0);
        RebuildSessionSteps();
        SetLoggerType(type);
        m.IdentifyLogger(c, type, 1, nullptr);
        UpdateCaption(static_cast<std::int32_t>(session_.baudRate));
        return;
    }
    m.ApplyLoggerType(type, 1);
    const int channels = std::clamp(session_.channelCount, 0, CAlarmConfig::kChannels);
    for (int ch = 0; ch < channels; ++ch) {
        if (m.IsChannelEnabled(ch)) continue;
        for (std::int32_t& step : steps_)
            if (step == STEP_PROFILE_FIRST + ch) step = STEP_PASSED_OVER;
    }
    const std::span<const std::uint8_t> block = m.Image().Block();
    if (const std::optional<InfoCommentPlace> place = InfoBlockCommentPlace(type)) {
        m.SetShortCommentRaw(block.subspan(place->shortOffset).first<CAlarmConfig::kShortCommentSize>());
        static constexpr std::array<std::uint8_t, CAlarmConfig::kLongCommentSize> kEmpty{};
        m.SetLongCommentRaw(place->longOffset
                                ? block.subspan(*place->longOffset).first<CAlarmConfig::kLongCommentSize>()
                                : std::span<const std::uint8_t, CAlarmConfig::kLongCommentSize>(kEmpty));
    }
}

int CDownloadDlg::ReportError() {
    void* owner = View() ? View()->Owner() : nullptr;
    if (Result() == kErrorAreaRead) {
        ShowErrorBox(owner, "%s", WordText(kWordAreaFailed).c_str());
        return -1;
    }
    if (Result() == kErrorFirmware) {
        const LoggerFirmwareVersion v = model_->GetFirmwareId();
        char caption[64];
        std::snprintf(caption, sizeof caption, "FW-%03d-%03d V%01d.%02d", v.product, v.variant, v.major,
                      v.minor);
        vt::Ui().MessageBox(owner, WordText(kWordFirmware), caption, vt::BoxIcon::Error, vt::BoxButtons::Ok);
        return -1;
    }
    return 0;
}

int CDownloadDlg::OnFinish() {
    ClosePort();
    EndDialog(Result() != 0 ? kIdCancel : kIdOk);
    return 0;
}
