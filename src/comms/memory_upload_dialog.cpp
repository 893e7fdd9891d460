#include "comms/memory_upload_dialog.h"

#include <span>
#include <utility>
#include <vector>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_messages.h"
#include "link/link_request.h"
#include "link/logger_connection.h"
#include "logger/alarm_config.h"
#include "suite/checked_format.h"

namespace {

constexpr int kWordAlarmRecords = 832;
constexpr int kWordAreas = 895;

constexpr std::int32_t kRecordsPreDelayMs = 1500;
constexpr std::int32_t kAreaPreDelayMs = 50;
// A read back starts at once, as a download's area reads do.
constexpr std::int32_t kReadPreDelayMs = 0;
// The halves of an eight-point area as they are written.
constexpr std::size_t kFirstHalfLength = 160;
// A write goes out as one part.
constexpr std::int32_t kOnePart = 1;

// Results after which the same step runs again.
bool IsRetried(int result) {
    return result == LINK_TIMEOUT || result == LINK_NAK || result == LINK_NO_MODEM_RESPONSE;
}

std::int32_t PreDelayOf(std::int32_t code) {
    return code == STEP_MEMORY_ALARM_RECORDS ? kRecordsPreDelayMs : kAreaPreDelayMs;
}

}  // namespace

CMemoryUploadDlg::CMemoryUploadDlg(UploadOptions* options, const SessionRecord* session, CAlarmConfig* model)
    : CCommsDlg(UploadWord(kUploadCaptionWord), UploadSetupOf(session)), model_(model), options_(options) {
    if (session) session_ = *session;
    SetIcons(kUploadLeftIcon, kUploadRightIcon);
}

int CMemoryUploadDlg::AddSteps(int count) {
    for (const std::int32_t code : MemoryUploadSessionSteps(*options_)) count = PutStep(count, code);
    return count;
}

int CMemoryUploadDlg::Write(const std::uint8_t* data, std::size_t length, std::uint32_t address,
                            std::int32_t preDelayMs) {
    CLoggerConnection* link = Connection();
    if (!link || length == 0) return -1;
    if (link->SendMemoryCommand(CLoggerConnection::kMemWrite, data, static_cast<std::int32_t>(length),
                                address, kOnePart, preDelayMs) < 0)
        return -1;
    ++writesStarted_;
    return 0;
}

std::string CMemoryUploadDlg::WriteStatusText(std::int32_t code) const {
    const std::string upload = UploadWord(kUploadCaptionWord);
    if (code == STEP_MEMORY_ALARM_RECORDS) return upload + " " + UploadWord(kWordAlarmRecords);
    if (code == STEP_MEMORY_SETUP_FLAG) return upload + " " + UploadWord(kWordAreas);
    return vt::CheckedFormat("%s %s %d",
                             {upload, UploadWord(kWordAreas), (code - STEP_MEMORY_AREA_FIRST) / 2 + 1});
}

int CMemoryUploadDlg::WriteChecked(std::int32_t code, std::span<const std::uint8_t> data,
                                   std::uint32_t address, std::int32_t check) {
    std::vector<std::uint8_t> bytes(data.begin(), data.end());
    pendingWrite_ = SentWrite{code, bytes, address, {{check, {{address, bytes}}, {}}}};
    return Write(data.data(), data.size(), address, PreDelayOf(code));
}

int CMemoryUploadDlg::IssueStep() {
    const std::int32_t code = CurrentCode();
    pendingWrite_.reset();
    if (code == STEP_PASSED_OVER) return -1;
    if (IsMemoryCheckStep(code)) return IssueCheck(code);
    if (code < STEP_MEMORY_ALARM_RECORDS || code > STEP_MEMORY_SETUP_FLAG)
        return code < STEP_SESSION_FIRST ? 0 : -1;
    SetStatusText(WriteStatusText(code));
    // Only levels and alarm entries live in the logger's memory.
    if (!MemoryUploadWrites(*options_)) return -1;
    if (code == STEP_MEMORY_ALARM_RECORDS) {
        SettingsBytes records;
        BuildMemoryAlarmRecords(*model_, records);
        return WriteChecked(code, records, LOGGER_ALARM_RECORDS_ADDR, STEP_MEMORY_CHECK_RECORDS);
    }
    if (code == STEP_MEMORY_SETUP_FLAG)
        return WriteChecked(code, kSetupFlagBytes, LOGGER_SETUP_FLAG_ADDR, STEP_MEMORY_CHECK_FLAG);
    const int entry = (code - STEP_MEMORY_AREA_FIRST) / 2;
    const bool secondHalf = (code - STEP_MEMORY_AREA_FIRST) % 2 == 1;
    const std::span<const std::uint8_t> area = PrepareEightPointArea(*model_, entry);
    if (area.size() != kEightPointAreaLength) return -1;
    const std::uint32_t address =
        LOGGER_PROFILE_AREAS_ADDR +
        static_cast<std::uint32_t>(kEightPointAreaLength * static_cast<std::size_t>(entry));
    if (!secondHalf)
        return WriteChecked(code, area.first(kFirstHalfLength), address, STEP_MEMORY_CHECK_AREAS);
    return WriteChecked(code, area.subspan(kFirstHalfLength),
                        address + static_cast<std::uint32_t>(kFirstHalfLength), STEP_MEMORY_CHECK_AREAS);
}

int CMemoryUploadDlg::IssueCheck(std::int32_t code) {
    rewriting_ = false;
    if (const SentWrite* write = readBack_.PendingRewrite()) {
        // The logger does not hold this write: it goes out again as it went before.
        rewriting_ = true;
        SetStatusText(WriteStatusText(write->step));
        sent_ = write->bytes;
        return Write(sent_.data(), sent_.size(), write->address, PreDelayOf(write->step));
    }
    CLoggerConnection* link = Connection();
    if (!link || !readBack_.Checks(code)) return -1;
    SetStatusText(CheckStatusText(code));
    // One memory read of what the check's writes covered.
    const auto [first, end] = readBack_.WrittenRange(code);
    return link->SendMemoryCommand(CLoggerConnection::kMemRead, nullptr, 0, first,
                                   static_cast<std::int32_t>(end - first), kReadPreDelayMs) == 1
               ? 0
               : -1;
}

void CMemoryUploadDlg::OnCheckReply(std::int32_t code) {
    // A write sent again: the same check runs once more, to send the next or to read back.
    if (std::exchange(rewriting_, false)) {
        readBack_.RewriteSent();
        --stepIndex_;
        return;
    }
    const auto [first, end] = readBack_.WrittenRange(code);
    std::vector<std::uint8_t> read(end - first);
    std::optional<std::span<const std::uint8_t>> bytes;
    if (Connection() &&
        Connection()->ReadCaptureBlocks(read.data(), static_cast<std::int32_t>(read.size())) == 0)
        bytes = std::span<const std::uint8_t>(read);
    switch (readBack_.Compare(code, bytes, first, *model_)) {
        case CUploadReadBack::Verdict::kHeld: break;
        case CUploadReadBack::Verdict::kWriteAgain: --stepIndex_; break;
        case CUploadReadBack::Verdict::kNotHeld:
            notHeldCheck_ = code;
            SetResult(kErrorNotHeld);
            errorKept_ = true;
            break;
    }
}

int CMemoryUploadDlg::OnReply() {
    if (errorKept_) return 0;
    // Only a write that went out is kept to be checked.
    std::optional<SentWrite> written = std::exchange(pendingWrite_, std::nullopt);
    const int result = Result();
    if (result == 0) {
        retries_ = 0;
        const std::int32_t code = CurrentCode();
        if (IsMemoryCheckStep(code)) {
            OnCheckReply(code);
        } else if (code >= STEP_MEMORY_ALARM_RECORDS && code <= STEP_MEMORY_SETUP_FLAG) {
            ++writesDone_;
            if (written) readBack_.Sent(std::move(*written));
        }
        return 0;
    }
    if (IsRetried(result) && retries_ < kRetryLimit) {
        ++retries_;
        SetResult(0);
        --stepIndex_;
        return 0;
    }
    // Whether a modem step's failure stays is the step engine's to say: a wake-up call that
    // found no carrier, or the hang-up after it, is cleared and the writes still follow.
    if (CurrentCode() < STEP_SESSION_FIRST) return 0;
    errorKept_ = true;
    return 0;
}

int CMemoryUploadDlg::ReportError() {
    if (Result() == kErrorNotHeld) {
        ShowNotHeldMessage(View() ? View()->Owner() : nullptr, notHeldCheck_, readBack_.NotHeldStep());
        return -1;
    }
    if (Result() != 0) {
        if (writesStarted_ == 0) return 0;
        ShowPartlyWrittenMessage(View() ? View()->Owner() : nullptr, Result());
        return -1;
    }
    if (writesDone_ > 0) return 0;
    ShowNothingWrittenMessage(View() ? View()->Owner() : nullptr);
    return 1;
}

int CMemoryUploadDlg::OnFinish() {
    ClosePort();
    if (Result() == 0 && writesDone_ > 0) {
        EndDialog(kIdOk);
        return 0;
    }
    if (Result() == 0) ShowNothingWrittenMessage(View() ? View()->Owner() : nullptr);
    EndDialog(kIdCancel);
    return 0;
}
