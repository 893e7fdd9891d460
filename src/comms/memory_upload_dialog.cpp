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
    checks_.Expect(SentWrite{code, bytes, address, {{check, {{address, bytes}}, {}}}});
    return Write(data.data(), data.size(), address, PreDelayOf(code));
}

int CMemoryUploadDlg::IssueStep() {
    const std::int32_t code = CurrentCode();
    checks_.Forget();
    if (code == STEP_PASSED_OVER) return -1;
    if (IsMemoryCheckStep(code)) return IssueCheck(code);
    if (!IsMemoryWriteStep(code)) return code < STEP_SESSION_FIRST ? 0 : -1;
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
    return checks_.Issue(
        code,
        [this](const SentWrite& write) {
            SetStatusText(WriteStatusText(write.step));
            sent_ = write.bytes;
            return Write(sent_.data(), sent_.size(), write.address, PreDelayOf(write.step));
        },
        [this, code] { return StartCheckRead(code); });
}

int CMemoryUploadDlg::StartCheckRead(std::int32_t code) {
    CLoggerConnection* link = Connection();
    if (!link) return -1;
    SetStatusText(CheckStatusText(code));
    // One memory read of what the check's writes covered.
    const auto [first, end] = checks_.ReadBack().WrittenRange(code);
    return link->SendMemoryCommand(CLoggerConnection::kMemRead, nullptr, 0, first,
                                   static_cast<std::int32_t>(end - first), kReadPreDelayMs) == 1
               ? 0
               : -1;
}

void CMemoryUploadDlg::OnCheckReply(std::int32_t code) {
    const auto read = [this, code]() -> std::optional<CheckRead> {
        const auto [first, end] = checks_.ReadBack().WrittenRange(code);
        CheckRead got{std::vector<std::uint8_t>(end - first), first};
        if (!Connection() || Connection()->ReadCaptureBlocks(
                                 got.bytes.data(), static_cast<std::int32_t>(got.bytes.size())) != 0)
            return std::nullopt;
        return got;
    };
    switch (checks_.OnReply(code, read, *model_)) {
        case CUploadCheckFlow::Next::kGoOn: break;
        case CUploadCheckFlow::Next::kRunAgain: --stepIndex_; break;
        case CUploadCheckFlow::Next::kNotHeld:
            SetResult(kErrorNotHeld);
            errorKept_ = true;
            break;
    }
}

int CMemoryUploadDlg::OnReply() {
    if (errorKept_) return 0;
    const std::int32_t code = CurrentCode();
    const int result = Result();
    // Only a write that went out is kept to be checked.
    checks_.RequestEnded(result == 0 && IsMemoryWriteStep(code));
    if (result == 0) {
        retries_ = 0;
        if (IsMemoryCheckStep(code)) {
            OnCheckReply(code);
        } else if (IsMemoryWriteStep(code)) {
            ++writesDone_;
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
    if (code < STEP_SESSION_FIRST) return 0;
    if (IsMemoryCheckStep(code)) checks_.Failed(WritesAhead(steps_, stepIndex_, true));
    errorKept_ = true;
    return 0;
}

int CMemoryUploadDlg::ReportError() {
    if (checks_.ReportError(View() ? View()->Owner() : nullptr, Result(), writesStarted_ > 0)) return -1;
    if (Result() != 0) return 0;
    if (writesDone_ > 0) return 0;
    ShowNothingWrittenMessage(View() ? View()->Owner() : nullptr);
    return 1;
}

int CMemoryUploadDlg::OnFinish() {
    ClosePort();
    if (Result() == 0 && writesDone_ > 0) {
        ShowUncheckedPartsMessage(View() ? View()->Owner() : nullptr, checks_.NotCheckable(), false);
        EndDialog(kIdOk);
        return 0;
    }
    if (Result() == 0) ShowNothingWrittenMessage(View() ? View()->Owner() : nullptr);
    EndDialog(kIdCancel);
    return 0;
}
