#include "comms/upload_dialog.h"

#include <algorithm>
#include <array>
#include <span>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_messages.h"
#include "link/logger_connection.h"
#include "link/logger_protocol.h"
#include "logger/alarm_config.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"

namespace {

// Status words of the steps.
constexpr int kWordReadInfo = 479;
constexpr int kWordReplyUnreadable = 1050;
constexpr int kWordReadComment = 823;
constexpr int kWordTelephones = 829;
constexpr int kWordLevels = 830;
constexpr int kWordComment = 831;
constexpr int kWordEntriesOff = 832;
constexpr int kWordEntries = 860;
constexpr int kWordQuarterHour = 836;
constexpr int kWordFirstDayType = 308;
constexpr int kWordExceedances = 844;
constexpr int kWordBinarySettings = 894;
constexpr int kWordBinaryProfiles = 886;

// The binary frames of an upload.
constexpr std::int32_t kFrameSize = 2500;
// Reading the information block.
constexpr std::int32_t kInfoPreDelayMs = 1500;
// A logger of this type needs a few seconds after the carrier before it listens.
constexpr std::uint8_t kSlowAnswerType = 51;
constexpr int kSlowAnswerSeconds = 4;
// The comment reply: the whole comment block, or the short comment alone of older loggers.
constexpr std::int32_t kWholeCommentBytes = 144;

}  // namespace

CUploadDlg::CUploadDlg(UploadOptions* options, const SessionRecord* session, CAlarmConfig* model)
    : CCommsDlg(UploadWord(kUploadCaptionWord), UploadSetupOf(session)), model_(model), options_(options) {
    if (session) session_ = *session;
    SetIcons(kUploadLeftIcon, kUploadRightIcon);
}

bool CUploadDlg::Binary() const {
    return LoggerUsesBinaryProtocol(LoggerType(), model_->Image().Block());
}

int CUploadDlg::CountProfilePackets() {
    std::vector<ProfilePacket> packets;
    const int n =
        CollectProfilePackets(*model_, SelectedProfileChannels(*options_, session_.channelCount), packets);
    return n < 0 ? 1 : n;
}

int CUploadDlg::AddSteps(int count) {
    UploadPlan plan;
    plan.loggerType = LoggerType();
    plan.binaryProtocol = Binary();
    plan.options = *options_;
    plan.channelCount = session_.channelCount;
    plan.profileFamily = model_->GetProfileFamily();
    packetsSent_ = 0;
    if (plan.binaryProtocol && options_->profiles != 0) plan.profilePackets = CountProfilePackets();
    for (const std::int32_t code : UploadSessionSteps(plan)) count = PutStep(count, code);
    return count;
}

std::uint8_t CUploadDlg::CheckRanges() {
    rangeOk_ = 1;
    UploadRangeScope scope;
    scope.channelCount = session_.channelCount;
    scope.options = *options_;
    scope.differentialLevels = UsesNarrowChannelField(LoggerType(), &model_->Image()) != 0;
    rangeError_ = CheckUploadRanges(*model_, steps_, stepIndex_, scope);
    if (rangeError_) {
        rangeOk_ = 0;
        PassOverSessionSteps(steps_, stepIndex_);
    }
    return rangeOk_;
}

int CUploadDlg::IssueStep() {
    // The information block has just been read: nothing is sent before every value is known
    // to fit.
    if (!rangeChecked_ && stepIndex_ > 0 &&
        steps_[static_cast<std::size_t>(stepIndex_ - 1)] == STEP_UPLOAD_INFO) {
        rangeChecked_ = true;
        CheckRanges();
    }
    const std::int32_t code = CurrentCode();
    if (code == STEP_PASSED_OVER) return -1;
    if (code < STEP_SESSION_FIRST) return 0;
    return IssueSessionStep(code);
}

int CUploadDlg::IssueSessionStep(std::int32_t code) {
    CLoggerConnection* link = Connection();
    const std::uint8_t type = LoggerType();
    const UploadCommandSet set = UploadCommandSetOf(type);
    std::vector<std::uint8_t> block;
    if (IsQuarterHourStep(code)) {
        const int day = QuarterHourDayType(code);
        SetStatusText(vt::CheckedFormat(UploadWord(kWordQuarterHour), {QuarterHourChannel(code) + 1}) + " " +
                      UploadWord(kWordFirstDayType + day - 1));
        if (set == UploadCommandSet::kNone || !TakesQuarterHourBlocks(type)) return -1;
        if (BuildQuarterHourBlock(*model_, QuarterHourChannel(code) + 1, day, block) < 0) return Refuse(code);
        return SendBlock(block);
    }
    if (IsBinaryProfileStep(code)) {
        SetStatusText(UploadWord(kUploadCaptionWord) + " " + UploadWord(kWordBinaryProfiles));
        return SendProfileFrame();
    }
    switch (code) {
        case STEP_UPLOAD_INFO:
            SetStatusText(UploadWord(kWordReadInfo));
            if (!link) return -1;
            return link->RequestInfoBlock(type, model_->Image().Block(), ConnectionType() == 1,
                                          kInfoPreDelayMs, true) < 0
                       ? -1
                       : 0;
        case STEP_UPLOAD_READ_COMMENT:
            SetStatusText(UploadWord(kWordReadComment));
            if (set == UploadCommandSet::kNone || !link) return -1;
            return link->RequestCommentBlock(type, model_->Image().Block()) < 0 ? -1 : 0;
        case STEP_UPLOAD_TELEPHONES_1:
        case STEP_UPLOAD_TELEPHONES_2: {
            const bool first = code == STEP_UPLOAD_TELEPHONES_1;
            SetStatusText(UploadWord(kWordTelephones) + (first ? " (1-8)" : " (9-16)"));
            const UploadTelephoneLayout layout = UploadTelephoneLayoutOf(type);
            if (set == UploadCommandSet::kNone || layout == UploadTelephoneLayout::kNone) return -1;
            BuildTelephoneBlock(
                *model_,
                layout == UploadTelephoneLayout::kNarrow ? TelephoneLayout::Narrow : TelephoneLayout::Wide,
                first ? 0 : 1, block);
            return SendBlock(block);
        }
        case STEP_UPLOAD_LEVELS:
            SetStatusText(UploadWord(kWordLevels));
            if (set == UploadCommandSet::kNone) return -1;
            if (BuildLevelBlock(*model_, session_.channelCount, block) < 0) return Refuse(code);
            return SendBlock(block);
        case STEP_UPLOAD_SHORT_COMMENT:
        case STEP_UPLOAD_LONG_COMMENT:
            SetStatusText(vt::CheckedFormat(
                "%s %d", {UploadWord(kWordComment), code == STEP_UPLOAD_SHORT_COMMENT ? 1 : 2}));
            if (set == UploadCommandSet::kNone) return -1;
            if (code == STEP_UPLOAD_SHORT_COMMENT)
                BuildShortCommentBlock(*model_, BlockTarget::Serial, block);
            else
                BuildLongCommentBlock(*model_, block);
            return SendBlock(block);
        case STEP_UPLOAD_ENTRIES_OFF:
        case STEP_UPLOAD_ENTRIES:
            SetStatusText(UploadWord(code == STEP_UPLOAD_ENTRIES_OFF ? kWordEntriesOff : kWordEntries));
            if (set == UploadCommandSet::kNone) return -1;
            BuildAlarmEntryBlock(*model_, BlockTarget::Serial, code == STEP_UPLOAD_ENTRIES_OFF, block);
            return SendBlock(block);
        case STEP_UPLOAD_EXCEEDANCES:
            SetStatusText(UploadWord(kWordExceedances));
            if (set == UploadCommandSet::kNone || !TakesQuarterHourBlocks(type)) return -1;
            BuildExceedanceBlock(*model_, session_.channelCount, block);
            return SendBlock(block);
        case STEP_UPLOAD_BINARY_SETTINGS:
            SetStatusText(UploadWord(kUploadCaptionWord) + " " + UploadWord(kWordBinarySettings));
            return SendBinarySettings();
        default:
            // A code that no step of this session handles starts nothing.
            return -1;
    }
}

int CUploadDlg::Refuse(std::int32_t code) {
    rangeOk_ = 0;
    if (!rangeError_) {
        UploadRangeError e;
        e.step = code;
        e.channel = model_->RangeFailedChannel();
        e.value = model_->RangeFailedValue();
        e.dayType = IsQuarterHourStep(code) ? QuarterHourDayType(code) : 0;
        rangeError_ = e;
    }
    PassOverSessionSteps(steps_, stepIndex_);
    return -1;
}

int CUploadDlg::SendBlock(const std::vector<std::uint8_t>& block) {
    CLoggerConnection* link = Connection();
    if (!link || block.empty()) return -1;
    // The request sends from this buffer while it runs.
    sent_ = block;
    if (link->WriteSettingsBlock(LoggerType(), sent_) < 0) return -1;
    ++writesStarted_;
    return 0;
}

int CUploadDlg::SendFrame(const std::vector<std::uint8_t>& frame, std::int32_t pos,
                          std::int32_t payloadCount) {
    CLoggerConnection* link = Connection();
    if (!link || payloadCount == 0) return -1;
    std::vector<std::uint8_t> closed = frame;
    std::int32_t start = 0, length = 0;
    if (!CLoggerLink::FinishBinaryFrame(closed, pos, payloadCount, &start, &length, false)) return -1;
    if (link->WriteBinaryBlock(std::span<const std::uint8_t>(closed).subspan(
            static_cast<std::size_t>(start), static_cast<std::size_t>(length))) < 0)
        return -1;
    ++writesStarted_;
    return 0;
}

int CUploadDlg::SendBinarySettings() {
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, kFrameSize);
    std::int32_t payload = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t type = LoggerType();
    if (options_->comments != 0) {
        BuildShortCommentBlock(*model_, BlockTarget::Serial, bytes);
        BuildLongCommentBlock(*model_, bytes);
    }
    if (options_->telephones != 0) {
        BuildTelephoneBlock(*model_, TelephoneLayout::Wide, 0, bytes);
        BuildTelephoneBlock(*model_, TelephoneLayout::Wide, 1, bytes);
    }
    if (options_->levels != 0) {
        // A refused level block sends nothing at all: the frame would go out without the levels
        // that the user asked for.
        if (BuildLevelBlock(*model_, session_.channelCount, bytes) < 0)
            return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
        if (SupportsAlarmType10(type, &model_->Image()) &&
            AppendRateOfChangeRecords(*model_, session_.channelCount, bytes) < 0)
            return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
    }
    if (options_->alarmEntries != 0) {
        BuildAlarmEntryBlock(*model_, BlockTarget::Serial, false, bytes);
        if (UsesNarrowChannelField(type, &model_->Image()) != 0) {
            model_->ResetRangeCheck();
            if (AppendDifferentialRecords(*model_, bytes) < 0) return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
        }
    }
    if (bytes.empty()) return -1;
    if (!CLoggerLink::AppendStuffedBytes(frame, &pos, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                         &payload))
        return -1;
    return SendFrame(frame, pos, payload);
}

int CUploadDlg::SendProfileFrame() {
    if (rangeOk_ == 0) return -1;
    std::vector<ProfilePacket> packets;
    if (CollectProfilePackets(*model_, SelectedProfileChannels(*options_, session_.channelCount), packets) <
        0)
        return Refuse(CurrentCode());
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, kFrameSize);
    std::int32_t payload = 0;
    int appended = 0;
    for (std::size_t n = static_cast<std::size_t>(packetsSent_);
         n < packets.size() && appended < kPacketsPerFrame; ++n) {
        if (!CLoggerLink::AppendStuffedBytes(frame, &pos, packets[n].data(),
                                             static_cast<std::int32_t>(packets[n].size()), &payload))
            break;
        ++appended;
    }
    if (appended == 0) return -1;
    packetsSent_ += appended;
    return SendFrame(frame, pos, payload);
}

void CUploadDlg::ReadCommentReply() {
    CLoggerConnection* link = Connection();
    if (!link) return;
    std::array<std::uint8_t, kWholeCommentBytes> whole{};
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> shortComment{};
    if (link->ReadCaptureRecords(whole.data(), kWholeCommentBytes, false) == 0) return;
    if (link->ReadCaptureRecords(shortComment.data(), static_cast<std::int32_t>(shortComment.size()),
                                 false) != 0)
        return;
    // A logger with only a short comment sends just those bytes; more of them, yet not the
    // whole comment, is a whole comment that lost records on the way.
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize + 1> more{};
    if (link->ReadCaptureRecords(more.data(), static_cast<std::int32_t>(more.size()), false) == 0) {
        SetResult(kErrorReplyUnreadable);
        return;
    }
    if (options_->comments != 0) {
        model_->PrefixSerialNumber();
        return;
    }
    // The logger's own short comment is kept; when it lacks the serial number, it goes back with it.
    model_->SetShortCommentRaw(shortComment);
    if (model_->PrefixSerialNumber() != 0) return;
    const auto at = static_cast<std::size_t>(stepIndex_ + 1);
    if (at >= steps_.size()) return;
    std::copy_backward(steps_.begin() + static_cast<long>(at), steps_.end() - 1, steps_.end());
    steps_[at] = STEP_UPLOAD_SHORT_COMMENT;
}

int CUploadDlg::OnReply() {
    const std::int32_t code = CurrentCode();
    if (Result() != 0) return 0;
    if (code == STEP_UPLOAD_INFO) {
        CLoggerConnection* link = Connection();
        // Without the information block the blocks would be built from whatever the failed read
        // left in the model: nothing is written then.
        if (!link || model_->IdentifyLogger(*link, session_.loggerType, 1) == 0) {
            SetResult(kErrorReplyUnreadable);
        } else {
            model_->ApplyLoggerType(session_.loggerType, 1);
            for (int c = 0; c < session_.channelCount && c < kQuarterHourChannels; ++c) {
                if (model_->IsChannelEnabled(c)) continue;
                for (std::int32_t& s : steps_)
                    if (s >= QuarterHourStep(c, 1) && s <= QuarterHourStep(c, kDayTypesPerChannel))
                        s = STEP_PASSED_OVER;
            }
        }
    } else if (code == STEP_UPLOAD_READ_COMMENT) {
        ReadCommentReply();
    } else if (code >= STEP_SESSION_FIRST) {
        ++writesDone_;
    }
    if (code == STEP_DIAL && LoggerType() == kSlowAnswerType) BusyWait(kSlowAnswerSeconds, 0);
    return 0;
}

bool CUploadDlg::ShowOutcome() {
    void* owner = View() ? View()->Owner() : nullptr;
    if (rangeOk_ == 0 && rangeError_) {
        const std::string text = UploadRangeMessage(*model_, *rangeError_);
        ShowErrorBox(owner, "%s", text.c_str());
        return true;
    }
    if (Result() == 0 && writesDone_ == 0) {
        ShowNothingWrittenMessage(owner);
        return true;
    }
    return false;
}

int CUploadDlg::ReportError() {
    if (Result() == kErrorReplyUnreadable) {
        ShowErrorBox(View() ? View()->Owner() : nullptr, "%s", UploadWord(kWordReplyUnreadable).c_str());
        return -1;
    }
    // A link error gets the link's message; after a write, with the word that the logger may
    // hold part of the new configuration.
    if (Result() != 0) {
        if (writesStarted_ == 0) return 0;
        ShowPartlyWrittenMessage(View() ? View()->Owner() : nullptr, Result());
        return -1;
    }
    return ShowOutcome() ? 1 : 0;
}

int CUploadDlg::OnFinish() {
    ClosePort();
    if (Result() == 0 && rangeOk_ != 0 && writesDone_ > 0) {
        EndDialog(kIdOk);
        return 0;
    }
    ShowOutcome();
    EndDialog(kIdCancel);
    return 0;
}
