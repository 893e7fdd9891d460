/*
 * Writes the user's alarm configuration from the model to a logger as a run of step codes, then
 * reads the writes back to see that the logger holds them. AddSteps lays out the codes from the
 * options, the logger type and the protocol; IssueStep starts each step's request and OnReply
 * takes its result, and the base dialog moves stepIndex_ between the two. The information block is
 * read first, and only after it are the values range-checked and the steps of disabled channels
 * passed over. Each write builds a serial block or a closed binary frame, sends it from sent_, and
 * tells checks_ what the logger must then hold. The check steps read that back, and checks_ says
 * whether to go on, run the step again or stop with kErrorNotHeld.
 */
#include "comms/upload_dialog.h"

#include <algorithm>
#include <array>
#include <span>

#include "comms/alarm_settings_blocks.h"
#include "comms/info_comment_places.h"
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

// The session record is copied only when one is given; otherwise session_ keeps its defaults.
CUploadDlg::CUploadDlg(UploadOptions* options, const SessionRecord* session, CAlarmConfig* model)
    : CCommsDlg(UploadWord(kUploadCaptionWord), UploadSetupOf(session)), model_(model), options_(options) {
    if (session) session_ = *session;
    SetIcons(kUploadLeftIcon, kUploadRightIcon);
}

// Depends on the model's image block, so the answer can change once the information block has been
// read into the model.
bool CUploadDlg::Binary() const {
    return LoggerUsesBinaryProtocol(LoggerType(), model_->Image().Block());
}

// The packets are collected only to count them. A failed collection is still planned as one step,
// and SendProfileFrame collects again when that step runs and refuses if it fails.
int CUploadDlg::CountProfilePackets() {
    std::vector<ProfilePacket> packets;
    const int n =
        CollectProfilePackets(*model_, SelectedProfileChannels(*options_, session_.channelCount), packets);
    return n < 0 ? 1 : n;
}

// Returns the step count after the session's codes are put in from position count on. packetsSent_
// is reset so that the first profile frame starts with the first packet.
int CUploadDlg::AddSteps(int count) {
    UploadPlan plan;
    plan.loggerType = LoggerType();
    plan.binaryProtocol = Binary();
    plan.options = *options_;
    plan.channelCount = session_.channelCount;
    plan.profileFamily = model_->GetProfileFamily();
    packetsSent_ = 0;
    // Profile packets are counted only for the binary protocol with profiles chosen, because only
    // then do profiles go out as packet frames.
    if (plan.binaryProtocol && options_->profiles != 0) plan.profilePackets = CountProfilePackets();
    for (const std::int32_t code : UploadSessionSteps(plan)) count = PutStep(count, code);
    return count;
}

// Returns 1 when every value fits. On a range error it keeps the error for the message and passes
// over every session step still ahead, so nothing at all is written.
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

// Returns -1 for a step that was passed over or cannot start, and 0 for codes below
// STEP_SESSION_FIRST, for which this method starts nothing. Otherwise the check or write request
// has started.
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
    if (IsCheckStep(code)) return IssueCheck(code);
    return IssueSessionStep(code);
}

// Builds the status line of a step. For a quarter-hour step the channel is shown from 1 and the
// day type picks a word counted from kWordFirstDayType, so day type 1 gives that word itself and
// day type 3 the word two after it. Codes without a text give an empty line.
std::string CUploadDlg::WriteStatusText(std::int32_t code) const {
    if (IsQuarterHourStep(code))
        return vt::CheckedFormat(UploadWord(kWordQuarterHour), {QuarterHourChannel(code) + 1}) + " " +
               UploadWord(kWordFirstDayType + QuarterHourDayType(code) - 1);
    if (IsBinaryProfileStep(code))
        return UploadWord(kUploadCaptionWord) + " " + UploadWord(kWordBinaryProfiles);
    switch (code) {
        case STEP_UPLOAD_INFO: return UploadWord(kWordReadInfo);
        case STEP_UPLOAD_READ_COMMENT: return UploadWord(kWordReadComment);
        case STEP_UPLOAD_TELEPHONES_1: return UploadWord(kWordTelephones) + " (1-8)";
        case STEP_UPLOAD_TELEPHONES_2: return UploadWord(kWordTelephones) + " (9-16)";
        case STEP_UPLOAD_LEVELS: return UploadWord(kWordLevels);
        case STEP_UPLOAD_SHORT_COMMENT:
        case STEP_UPLOAD_LONG_COMMENT:
            return vt::CheckedFormat("%s %d",
                                     {UploadWord(kWordComment), code == STEP_UPLOAD_SHORT_COMMENT ? 1 : 2});
        case STEP_UPLOAD_ENTRIES_OFF: return UploadWord(kWordEntriesOff);
        case STEP_UPLOAD_ENTRIES: return UploadWord(kWordEntries);
        case STEP_UPLOAD_EXCEEDANCES: return UploadWord(kWordExceedances);
        case STEP_UPLOAD_BINARY_SETTINGS:
            return UploadWord(kUploadCaptionWord) + " " + UploadWord(kWordBinarySettings);
        default: return {};
    }
}

// Gives where the short and the long comment sit in the block that a comment check reads back: the
// type's places in its information block when it has them, otherwise 0 and just after the short
// comment. The second value is empty when the logger keeps no long comment.
std::pair<std::size_t, std::optional<std::size_t>> CUploadDlg::CommentPlace() const {
    if (const std::optional<InfoCommentPlace> place = InfoBlockCommentPlace(LoggerType()))
        return {place->shortOffset, place->longOffset};
    // A comment read of its own: the short comment, then the long one (none kept by a logger
    // that keeps only a short comment).
    if (shortCommentOnly_) return {0, std::nullopt};
    return {0, CAlarmConfig::kShortCommentSize};
}

void CUploadDlg::Expect(std::int32_t code, const std::vector<std::uint8_t>& bytes,
                        std::vector<Expectation> expected) {
    checks_.Expect(SentWrite{code, bytes, 0, std::move(expected)});
}

// Each branch either returns -1 when the logger's command set or layout lacks the step, refuses
// when the model's values do not fit, or sends a block after naming what the logger must then
// hold.
int CUploadDlg::IssueSessionStep(std::int32_t code) {
    CLoggerConnection* link = Connection();
    const std::uint8_t type = LoggerType();
    const UploadCommandSet set = UploadCommandSetOf(type);
    // Clears what the check flow holds from the step before, so that only this step's write can be
    // kept for a check.
    checks_.Forget();
    SetStatusText(WriteStatusText(code));
    std::vector<std::uint8_t> block;
    if (IsQuarterHourStep(code)) {
        const int channel = QuarterHourChannel(code);
        // Quarter-hour blocks need a command set and a type that takes them; without both, the
        // step starts nothing.
        if (set == UploadCommandSet::kNone || !TakesQuarterHourBlocks(type)) return -1;
        if (BuildQuarterHourBlock(*model_, channel + 1, QuarterHourDayType(code), block) < 0)
            return Refuse(code);
        // The quarter-hour write is checked by the profile check of its channel, which reads back
        // the day that this block carries.
        Expect(code, block, {{ProfileCheckStep(channel), QuarterHourDayHeld(block), {}}});
        return SendBlock(block);
    }
    if (IsBinaryProfileStep(code)) return SendProfileFrame();
    switch (code) {
        case STEP_UPLOAD_INFO:
            if (!link) return -1;
            return link->RequestInfoBlock(type, model_->Image().Block(), ConnectionType() == 1,
                                          kInfoPreDelayMs, true) < 0
                       ? -1
                       : 0;
        case STEP_UPLOAD_READ_COMMENT:
            if (set == UploadCommandSet::kNone || !link) return -1;
            return link->RequestCommentBlock(type, model_->Image().Block()) < 0 ? -1 : 0;
        case STEP_UPLOAD_TELEPHONES_1:
        case STEP_UPLOAD_TELEPHONES_2: {
            const UploadTelephoneLayout layout = UploadTelephoneLayoutOf(type);
            if (set == UploadCommandSet::kNone || layout == UploadTelephoneLayout::kNone) return -1;
            // The first telephone step sends half 0, which is slots 1 to 8, and the second sends
            // half 1, slots 9 to 16. The type decides between the narrow and the wide layout.
            BuildTelephoneBlock(
                *model_,
                layout == UploadTelephoneLayout::kNarrow ? TelephoneLayout::Narrow : TelephoneLayout::Wide,
                code == STEP_UPLOAD_TELEPHONES_1 ? 0 : 1, block);
            Expect(code, block, {{STEP_CHECK_TELEPHONES, TelephoneSlotsHeld(block), {}}});
            return SendBlock(block);
        }
        case STEP_UPLOAD_LEVELS:
            if (set == UploadCommandSet::kNone) return -1;
            if (BuildLevelBlock(*model_, session_.channelCount, block) < 0) return Refuse(code);
            Expect(code, block, {{STEP_CHECK_LEVELS, LevelsHeld(block), {}}});
            return SendBlock(block);
        case STEP_UPLOAD_SHORT_COMMENT:
        case STEP_UPLOAD_LONG_COMMENT: {
            if (set == UploadCommandSet::kNone) return -1;
            const auto [shortAt, longAt] = CommentPlace();
            if (code == STEP_UPLOAD_SHORT_COMMENT) {
                BuildShortCommentBlock(*model_, BlockTarget::Serial, block);
                Expect(code, block, {{STEP_CHECK_COMMENTS, CommentHeld(block, shortAt), {}}});
            } else {
                BuildLongCommentBlock(*model_, block);
                // With no place for a long comment, the long-comment write is sent but nothing is
                // expected of it.
                Expect(code, block,
                       longAt
                           ? std::vector<Expectation>{{STEP_CHECK_COMMENTS, CommentHeld(block, *longAt), {}}}
                           : std::vector<Expectation>{});
            }
            return SendBlock(block);
        }
        case STEP_UPLOAD_ENTRIES_OFF:
        case STEP_UPLOAD_ENTRIES:
            if (set == UploadCommandSet::kNone) return -1;
            // Both entry steps build the same table, with the flag set only for the all-off pass.
            BuildAlarmEntryBlock(*model_, BlockTarget::Serial, code == STEP_UPLOAD_ENTRIES_OFF, block);
            // The entries all off only keep them quiet while they are written: the logger is to
            // hold the block that follows.
            if (code == STEP_UPLOAD_ENTRIES) Expect(code, block, {{STEP_CHECK_ENTRIES, {}, block}});
            return SendBlock(block);
        case STEP_UPLOAD_EXCEEDANCES:
            if (set == UploadCommandSet::kNone || !TakesQuarterHourBlocks(type)) return -1;
            BuildExceedanceBlock(*model_, session_.channelCount, block);
            Expect(code, block, {{STEP_CHECK_LEVELS, ExceedancesHeld(block), {}}});
            return SendBlock(block);
        case STEP_UPLOAD_BINARY_SETTINGS: return SendBinarySettings();
        default:
            // A code that no step of this session handles starts nothing.
            return -1;
    }
}

// Keeps the first range error only, whether CheckRanges or an earlier refusal set it. The channel
// and value come from the model's last failed range check, and the day type is set only for
// quarter-hour steps. All later session steps are passed over and -1 ends this step.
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

// No link or an empty block starts nothing and counts nothing. writesStarted_ grows only once the
// connection has taken the request, and ReportError reads it to tell a partial upload from one
// that wrote nothing.
int CUploadDlg::SendBlock(const std::vector<std::uint8_t>& block) {
    CLoggerConnection* link = Connection();
    if (!link || block.empty()) return -1;
    // The request sends from this buffer while it runs.
    sent_ = block;
    if (link->WriteSettingsBlock(LoggerType(), sent_) < 0) return -1;
    ++writesStarted_;
    return 0;
}

// The frame is closed in a copy, and only the closed slice from start for length bytes is kept and
// expected. A check that sends the write again then goes through SendClosedFrame with the same
// bytes. A frame without payload starts nothing.
int CUploadDlg::SendFrame(const std::vector<std::uint8_t>& frame, std::int32_t pos, std::int32_t payloadCount,
                          std::int32_t code, std::vector<Expectation> expected) {
    if (payloadCount == 0) return -1;
    std::vector<std::uint8_t> closed = frame;
    std::int32_t start = 0, length = 0;
    if (!CLoggerLink::FinishBinaryFrame(closed, pos, payloadCount, &start, &length, false)) return -1;
    const auto first = closed.begin() + start;
    closed = std::vector<std::uint8_t>(first, first + length);
    Expect(code, closed, std::move(expected));
    return SendClosedFrame(closed);
}

int CUploadDlg::SendClosedFrame(const std::vector<std::uint8_t>& frame) {
    CLoggerConnection* link = Connection();
    if (!link || frame.empty()) return -1;
    sent_ = frame;
    if (link->WriteBinaryBlock(sent_) < 0) return -1;
    ++writesStarted_;
    return 0;
}

// Puts every chosen part into one binary frame, in the order comments, telephones, levels with
// rates of change, and entries with differentials. Each part adds one expectation, so one check
// step covers each kind of setting. With nothing chosen the byte list stays empty and no frame is
// sent.
int CUploadDlg::SendBinarySettings() {
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, kFrameSize);
    std::int32_t payload = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<Expectation> expected;
    const std::uint8_t type = LoggerType();
    // Each part is built on its own, then goes into the frame behind the others.
    const auto add = [&](const std::vector<std::uint8_t>& part) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    };
    if (options_->comments != 0) {
        const auto [shortAt, longAt] = CommentPlace();
        std::vector<std::uint8_t> shortBlock, longBlock;
        BuildShortCommentBlock(*model_, BlockTarget::Serial, shortBlock);
        BuildLongCommentBlock(*model_, longBlock);
        // The short and the long comment are checked by a single comment check, and the long
        // comment's pieces are added only when the logger keeps a long comment.
        Expectation e{STEP_CHECK_COMMENTS, CommentHeld(shortBlock, shortAt), {}};
        if (longAt) {
            const std::vector<HeldBytes> held = CommentHeld(longBlock, *longAt);
            e.pieces.insert(e.pieces.end(), held.begin(), held.end());
        }
        expected.push_back(std::move(e));
        add(shortBlock);
        add(longBlock);
    }
    if (options_->telephones != 0) {
        Expectation e{STEP_CHECK_TELEPHONES, {}, {}};
        // Both telephone halves always go out in the wide layout here, whatever layout the serial
        // steps would use for this type.
        for (int half = 0; half < 2; ++half) {
            std::vector<std::uint8_t> block;
            BuildTelephoneBlock(*model_, TelephoneLayout::Wide, half, block);
            const std::vector<HeldBytes> held = TelephoneSlotsHeld(block);
            e.pieces.insert(e.pieces.end(), held.begin(), held.end());
            add(block);
        }
        expected.push_back(std::move(e));
    }
    if (options_->levels != 0) {
        // A refused level block sends nothing at all: the frame would go out without the levels
        // that the user asked for.
        std::vector<std::uint8_t> block, rates;
        if (BuildLevelBlock(*model_, session_.channelCount, block) < 0)
            return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
        // Rate-of-change records go out only for types and images that support alarm type 10, and
        // their held pieces are added to the levels check.
        if (SupportsAlarmType10(type, &model_->Image()) &&
            AppendRateOfChangeRecords(*model_, session_.channelCount, rates) < 0)
            return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
        Expectation e{STEP_CHECK_LEVELS, LevelsHeld(block), {}};
        const std::vector<HeldBytes> held = RatesOfChangeHeld(rates);
        e.pieces.insert(e.pieces.end(), held.begin(), held.end());
        expected.push_back(std::move(e));
        add(block);
        add(rates);
    }
    if (options_->alarmEntries != 0) {
        std::vector<std::uint8_t> block, differentials;
        BuildAlarmEntryBlock(*model_, BlockTarget::Serial, false, block);
        if (UsesNarrowChannelField(type, &model_->Image()) != 0) {
            // Refuse takes the failed channel and value from the model, so the model's range check
            // is reset before the differential records are built.
            model_->ResetRangeCheck();
            if (AppendDifferentialRecords(*model_, differentials) < 0)
                return Refuse(STEP_UPLOAD_BINARY_SETTINGS);
            // Differentials are sent and checked only for loggers that use the narrow channel
            // field.
            expected.push_back({STEP_CHECK_DIFFERENTIALS, DifferentialsHeld(differentials), {}});
        }
        expected.push_back({STEP_CHECK_ENTRIES, {}, block});
        add(block);
        add(differentials);
    }
    if (bytes.empty()) return -1;
    if (!CLoggerLink::AppendStuffedBytes(frame, &pos, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                         &payload))
        return -1;
    return SendFrame(frame, pos, payload, STEP_UPLOAD_BINARY_SETTINGS, std::move(expected));
}

// Each profile step sends the next packets, starting at packetsSent_, up to kPacketsPerFrame of
// them, and stops early once a packet no longer fits in the frame. With 10 packets and
// packetsSent_ at 6, this frame takes packets 6 to 9 as far as the limit and the room allow. After
// a range error nothing is sent.
int CUploadDlg::SendProfileFrame() {
    if (rangeOk_ == 0) return -1;
    std::vector<ProfilePacket> packets;
    if (CollectProfilePackets(*model_, SelectedProfileChannels(*options_, session_.channelCount), packets) <
        0)
        return Refuse(CurrentCode());
    std::vector<std::uint8_t> frame;
    std::int32_t pos = CLoggerLink::BeginBinaryFrame(frame, kFrameSize);
    std::int32_t payload = 0;
    std::vector<Expectation> expected;
    int appended = 0;
    for (std::size_t n = static_cast<std::size_t>(packetsSent_);
         n < packets.size() && appended < kPacketsPerFrame; ++n) {
        if (!CLoggerLink::AppendStuffedBytes(frame, &pos, packets[n].data(),
                                             static_cast<std::int32_t>(packets[n].size()), &payload))
            break;
        // Byte 1 of a packet holds the channel counted from 1. Only channels below
        // kCheckedProfileChannels get a check; the packets of other channels are sent unchecked.
        const int channel = packets[n][1] - 1;
        if (channel >= 0 && channel < kCheckedProfileChannels)
            expected.push_back({ProfileCheckStep(channel), ProfilePacketHeld(packets[n]), {}});
        ++appended;
    }
    // A frame into which not one packet fitted sends nothing and leaves packetsSent_ as it was.
    if (appended == 0) return -1;
    packetsSent_ += appended;
    return SendFrame(frame, pos, payload, CurrentCode(), std::move(expected));
}

// Tells from the comment reply whether the logger keeps a long comment. A whole reply means it
// does, and the saved first reply is dropped. Otherwise the reply must be exactly the short
// comment's bytes, and the same short reply must come twice before the logger is taken as one that
// keeps only a short comment.
void CUploadDlg::ReadCommentReply() {
    CLoggerConnection* link = Connection();
    if (!link) return;
    std::array<std::uint8_t, kWholeCommentBytes> whole{};
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> shortComment{};
    if (link->ReadCaptureRecords(whole.data(), kWholeCommentBytes, false) == 0) {
        // The whole comment (perhaps on the second read): the logger keeps a long one too.
        firstShortReply_.reset();
        return;
    }
    // A logger with only a short comment sends just those bytes; fewer, or more of them yet not
    // the whole comment, is a reply that lost records on the way.
    std::array<std::uint8_t, CAlarmConfig::kShortCommentSize + 1> more{};
    if (link->ReadCaptureRecords(shortComment.data(), static_cast<std::int32_t>(shortComment.size()),
                                 false) != 0 ||
        link->ReadCaptureRecords(more.data(), static_cast<std::int32_t>(more.size()), false) == 0) {
        SetResult(kErrorReplyUnreadable);
        return;
    }
    // Just the short comment's bytes may also be a whole comment that lost every record after
    // its first, which no record of the reply tells. The comment is read once more: a logger
    // with only a short comment answers the same bytes again; a whole comment comes whole, or
    // the reply still cannot be told from a lost one and nothing is written.
    if (!firstShortReply_) {
        firstShortReply_ = shortComment;
        // Stepping the index back makes the same comment-read step run again to get the second
        // reply.
        --stepIndex_;
        return;
    }
    if (*firstShortReply_ != shortComment) {
        SetResult(kErrorReplyUnreadable);
        return;
    }
    shortCommentOnly_ = true;
    if (options_->comments != 0) {
        model_->PrefixSerialNumber();
        return;
    }
    // The logger's own short comment is kept; when it lacks the serial number, it goes back with it.
    model_->SetShortCommentRaw(shortComment);
    // A zero return means the serial number was missing and has now been put in. In that case the
    // steps after this one move right by one place, the last entry dropping out, and a
    // short-comment write goes into the freed place.
    if (model_->PrefixSerialNumber() != 0) return;
    const auto at = static_cast<std::size_t>(stepIndex_ + 1);
    if (at >= steps_.size()) return;
    std::copy_backward(steps_.begin() + static_cast<long>(at), steps_.end() - 1, steps_.end());
    steps_[at] = STEP_UPLOAD_SHORT_COMMENT;
}

// The first callback sends a kept write again, as a closed frame for binary steps and as a serial
// block otherwise. The second starts the read of this check.
int CUploadDlg::IssueCheck(std::int32_t code) {
    return checks_.Issue(
        code,
        [this](const SentWrite& write) {
            SetStatusText(WriteStatusText(write.step));
            const std::vector<std::uint8_t> bytes = write.bytes;
            return write.step == STEP_UPLOAD_BINARY_SETTINGS || IsBinaryProfileStep(write.step)
                       ? SendClosedFrame(bytes)
                       : SendBlock(bytes);
        },
        [this, code] { return StartCheckRead(code); });
}

// Sets how many reply bytes to expect for the check, then asks for the block. Profile checks are
// all codes from STEP_CHECK_PROFILES up, and a profile block is hourly on the binary protocol and
// quarter-hourly otherwise. Comments kept in the information block are read back through it. Any
// other code starts nothing.
int CUploadDlg::StartCheckRead(std::int32_t code) {
    CLoggerConnection* link = Connection();
    if (!link) return -1;
    SetStatusText(CheckStatusText(code));
    const std::uint8_t type = LoggerType();
    const std::span<const std::uint8_t> block = model_->Image().Block();
    int started = -1;
    if (code >= STEP_CHECK_PROFILES) {
        link->ExpectReplyBytes(Binary() ? kHourlyProfileSizePerChannel : kQuarterHourBlockSize);
        started = link->RequestProfileBlock(type, ProfileCheckChannel(code) + 1, block);
    } else if (code == STEP_CHECK_TELEPHONES) {
        link->ExpectReplyBytes(kTelephoneBlockSize);
        started = link->RequestTelephoneBlock(type, block);
    } else if (code == STEP_CHECK_LEVELS) {
        link->ExpectReplyBytes(std::max(LevelBlockSize(type, session_.channelCount), 0));
        started = link->RequestLevelBlock(type, block);
    } else if (code == STEP_CHECK_COMMENTS && InfoBlockCommentPlace(type)) {
        // The type keeps its comments in its information block.
        started = link->RequestInfoBlock(type, block, ConnectionType() == 1, kInfoPreDelayMs, true);
    } else if (code == STEP_CHECK_COMMENTS) {
        link->ExpectReplyBytes(kCommentBlockSize);
        started = link->RequestCommentBlock(type, block);
    } else if (code == STEP_CHECK_ENTRIES) {
        link->ExpectReplyBytes(kAlarmTableBlockSize);
        started = link->RequestAlarmTableBlock(type, block);
    } else if (code == STEP_CHECK_DIFFERENTIALS) {
        link->ExpectReplyBytes(kDifferentialBlockSize);
        started = link->RequestDifferentialBlock(type, block);
    }
    return started >= 0 ? 0 : -1;
}

// Returns the bytes of the block read back for the check, or nothing when the reply cannot be
// read. For comments kept in the information block, the whole freshly read block is returned so
// the expected offsets apply to it.
std::optional<std::vector<std::uint8_t>> CUploadDlg::ReadCheck(std::int32_t code) {
    CLoggerConnection& link = *Connection();
    const std::uint8_t type = LoggerType();
    const std::span<const std::uint8_t> block = model_->Image().Block();
    if (code >= STEP_CHECK_PROFILES)
        return Binary() ? CLoggerInfo::ReadHourlyProfileBlock(link, 1)
                        : CLoggerInfo::ReadQuarterHourBlock(link);
    switch (code) {
        case STEP_CHECK_TELEPHONES: return ReadTelephoneBlock(link, type, block);
        case STEP_CHECK_LEVELS: return ReadLevelBlock(link, type, session_.channelCount, block);
        case STEP_CHECK_ENTRIES: return ReadAlarmTableBlock(link, type, block);
        case STEP_CHECK_DIFFERENTIALS: return ReadDifferentialBlock(link);
        case STEP_CHECK_COMMENTS: {
            if (InfoBlockCommentPlace(type)) {
                CLoggerInfo read;
                if (!read.ReadInfoBlock(link, type, 1)) return std::nullopt;
                const std::span<const std::uint8_t> b = read.Image().Block();
                return std::vector<std::uint8_t>(b.begin(), b.end());
            }
            InfoBlock comments = ReadCommentBlock(link, type, block);
            // Records of the short comment alone are the whole answer only of a logger that
            // keeps nothing more; from another they are a reply that lost its tail.
            std::array<std::uint8_t, kCommentBlockSize> whole{};
            // On a serial logger that keeps a long comment, a comment block that parsed but lacks
            // the whole-block records lost its tail, so it is treated as unreadable.
            if (comments && !Binary() && !shortCommentOnly_ &&
                link.ReadCaptureRecords(whole.data(), kCommentBlockSize, true) != 0)
                return std::nullopt;
            return comments;
        }
        default: return std::nullopt;
    }
}

// The first pass of a comment check, and not a rewrite, also tests whether a logger taken for one
// with only a short comment now answers a whole comment. The run then stops as unreadable.
void CUploadDlg::OnCheckReply(std::int32_t code) {
    // A logger taken for one that keeps only a short comment answers its whole comment: the
    // comment replies read before the writes lost their tails, and what was written from them
    // is not what the user's configuration holds.
    std::array<std::uint8_t, kCommentBlockSize> whole{};
    if (!checks_.Rewriting() && code == STEP_CHECK_COMMENTS && shortCommentOnly_ &&
        Connection()->ReadCaptureRecords(whole.data(), kCommentBlockSize, true) == 0) {
        SetResult(kErrorReplyUnreadable);
        return;
    }
    const auto read = [this, code]() -> std::optional<CheckRead> {
        std::optional<std::vector<std::uint8_t>> bytes = ReadCheck(code);
        if (!bytes) return std::nullopt;
        return CheckRead{std::move(*bytes), 0};
    };
    switch (checks_.OnReply(code, read, *model_)) {
        case CUploadCheckFlow::Next::kGoOn: break;
        // Stepping back runs this check step again after the check flow has sent the write once
        // more.
        case CUploadCheckFlow::Next::kRunAgain: --stepIndex_; break;
        case CUploadCheckFlow::Next::kNotHeld: SetResult(kErrorNotHeld); break;
    }
}

int CUploadDlg::OnReply() {
    const std::int32_t code = CurrentCode();
    // Only a write that went out is kept to be checked.
    checks_.RequestEnded(Result() == 0 && IsUploadWriteStep(code));
    if (Result() != 0) {
        // A failed check read is handed to the check flow together with the count of writes still
        // ahead.
        if (IsCheckStep(code)) checks_.Failed(WritesAhead(steps_, stepIndex_, false));
        return 0;
    }
    if (code == STEP_UPLOAD_INFO) {
        CLoggerConnection* link = Connection();
        // Without the information block the blocks would be built from whatever the failed read
        // left in the model: nothing is written then.
        if (!link || model_->IdentifyLogger(*link, session_.loggerType, 1) == 0) {
            SetResult(kErrorReplyUnreadable);
        } else {
            model_->ApplyLoggerType(session_.loggerType, 1);
            // The quarter-hour steps of every disabled channel are passed over, for day types 1 to
            // kDayTypesPerChannel. Only channels below both the session's count and
            // kQuarterHourChannels are looked at.
            for (int c = 0; c < session_.channelCount && c < kQuarterHourChannels; ++c) {
                if (model_->IsChannelEnabled(c)) continue;
                for (std::int32_t& s : steps_)
                    if (s >= QuarterHourStep(c, 1) && s <= QuarterHourStep(c, kDayTypesPerChannel))
                        s = STEP_PASSED_OVER;
            }
        }
    } else if (code == STEP_UPLOAD_READ_COMMENT) {
        ReadCommentReply();
    } else if (IsCheckStep(code)) {
        OnCheckReply(code);
    } else if (IsUploadWriteStep(code)) {
        // writesDone_ counts only the writes that ended without error. OnFinish needs at least one
        // of them to end with OK.
        ++writesDone_;
    }
    // After a successful dial to a logger of the slow type, waits kSlowAnswerSeconds before the
    // next step so that the logger is listening.
    if (code == STEP_DIAL && LoggerType() == kSlowAnswerType) BusyWait(kSlowAnswerSeconds, 0);
    return 0;
}

// Shows a range error first. Failing that, it shows the nothing-written message for an upload that
// ended without error but wrote nothing. Returns whether a message was shown.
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

// Returns -1 when an error message was shown here or by the check flow, 0 for any other failure,
// and for a run without error 1 only when ShowOutcome put up a message.
int CUploadDlg::ReportError() {
    void* owner = View() ? View()->Owner() : nullptr;
    if (Result() == kErrorReplyUnreadable) {
        // A check may find that a reply read before the writes was not whole.
        if (writesStarted_ > 0)
            ShowPartlyWrittenWord(owner, kWordReplyUnreadable);
        else
            ShowErrorBox(owner, "%s", UploadWord(kWordReplyUnreadable).c_str());
        return -1;
    }
    if (checks_.ReportError(owner, Result(), writesStarted_ > 0)) return -1;
    if (Result() != 0) return 0;
    return ShowOutcome() ? 1 : 0;
}

// Closes the port first in every case. The upload ends with OK only with no error, no range
// failure and at least one write done; otherwise any outcome message is shown and the dialog is
// cancelled.
int CUploadDlg::OnFinish() {
    ClosePort();
    if (Result() == 0 && rangeOk_ != 0 && writesDone_ > 0) {
        // A logger that keeps only a short comment holds no long comment the user typed.
        const bool longCommentNotKept =
            shortCommentOnly_ && options_->comments != 0 && model_->GetLongComment()[0] != '\0';
        ShowUncheckedPartsMessage(View() ? View()->Owner() : nullptr, checks_.NotCheckable(),
                                  longCommentNotKept);
        EndDialog(kIdOk);
        return 0;
    }
    ShowOutcome();
    EndDialog(kIdCancel);
    return 0;
}
