#include "comms/memory_upload_dialog.h"

#include <span>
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
// The halves of an eight-point area as they are written.
constexpr std::size_t kFirstHalfLength = 160;
// A write goes out as one part.
constexpr std::int32_t kOnePart = 1;

// Results after which the same step runs again.
bool IsRetried(int result) {
    return result == LINK_TIMEOUT || result == LINK_NAK || result == LINK_NO_MODEM_RESPONSE;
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

int CMemoryUploadDlg::IssueStep() {
    const std::int32_t code = CurrentCode();
    if (code == STEP_PASSED_OVER) return -1;
    if (code < STEP_MEMORY_ALARM_RECORDS || code > STEP_MEMORY_SETUP_FLAG)
        return code < STEP_SESSION_FIRST ? 0 : -1;
    const std::string upload = UploadWord(kUploadCaptionWord);
    if (code == STEP_MEMORY_ALARM_RECORDS) {
        SetStatusText(upload + " " + UploadWord(kWordAlarmRecords));
    } else if (code == STEP_MEMORY_SETUP_FLAG) {
        SetStatusText(upload + " " + UploadWord(kWordAreas));
    } else {
        SetStatusText(vt::CheckedFormat(
            "%s %s %d", {upload, UploadWord(kWordAreas), (code - STEP_MEMORY_AREA_FIRST) / 2 + 1}));
    }
    // Only levels and alarm entries live in the logger's memory.
    if (!MemoryUploadWrites(*options_)) return -1;
    if (code == STEP_MEMORY_ALARM_RECORDS) {
        SettingsBytes records;
        BuildMemoryAlarmRecords(*model_, records);
        return Write(records.data(), records.size(), LOGGER_ALARM_RECORDS_ADDR, kRecordsPreDelayMs);
    }
    if (code == STEP_MEMORY_SETUP_FLAG)
        return Write(kSetupFlagBytes.data(), kSetupFlagBytes.size(), LOGGER_SETUP_FLAG_ADDR, kAreaPreDelayMs);
    const int entry = (code - STEP_MEMORY_AREA_FIRST) / 2;
    const bool secondHalf = (code - STEP_MEMORY_AREA_FIRST) % 2 == 1;
    const std::span<const std::uint8_t> area = PrepareEightPointArea(*model_, entry);
    if (area.size() != kEightPointAreaLength) return -1;
    const std::uint32_t address =
        LOGGER_PROFILE_AREAS_ADDR +
        static_cast<std::uint32_t>(kEightPointAreaLength * static_cast<std::size_t>(entry));
    if (!secondHalf) return Write(area.data(), kFirstHalfLength, address, kAreaPreDelayMs);
    return Write(area.data() + kFirstHalfLength, area.size() - kFirstHalfLength,
                 address + static_cast<std::uint32_t>(kFirstHalfLength), kAreaPreDelayMs);
}

int CMemoryUploadDlg::OnReply() {
    if (errorKept_) return 0;
    const int result = Result();
    if (result == 0) {
        retries_ = 0;
        const std::int32_t code = CurrentCode();
        if (code >= STEP_MEMORY_ALARM_RECORDS && code <= STEP_MEMORY_SETUP_FLAG) ++writesDone_;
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
