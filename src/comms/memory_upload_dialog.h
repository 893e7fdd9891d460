// The memory upload session of loggers of types 14 and 15, which keep their alarm settings in
// memory areas written over the escaped memory protocol: the alarm records of the six entries,
// the eight-point area of each entry in two halves, and last the setup flag bytes. A request
// that times out is tried again twice. The records and the areas are read back before the setup
// flag goes out, and the flag after it: a write the logger does not hold (one it lost or refused,
// whatever its reply said) is sent again, and the upload ends as success only when the logger
// holds every write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "comms/comms_dialog.h"
#include "comms/upload_readback.h"
#include "comms/upload_steps.h"
#include "logger/session_records.h"

class CAlarmConfig;

class CMemoryUploadDlg : public CCommsDlg {
public:
    static constexpr int kRetryLimit = kUploadRepeatLimit;
    // A check found, after the repeats, that the logger does not hold what was written.
    static constexpr int kErrorNotHeld = kUploadErrorNotHeld;

    // The options and the model are the caller's and outlive the dialog; the record is copied.
    CMemoryUploadDlg(UploadOptions* options, const SessionRecord* session, CAlarmConfig* model);

    int AddSteps(int count) override;
    int IssueStep() override;
    int OnReply() override;
    int OnFinish() override;
    // The message of an upload whose choice held nothing to write, and of one that failed or was
    // aborted after a write had started.
    int ReportError() override;

    // State, for tests.
    std::uint8_t Retries() const { return retries_; }
    int WritesDone() const { return writesDone_; }
    int WritesStarted() const { return writesStarted_; }

private:
    int Write(const std::uint8_t* data, std::size_t length, std::uint32_t address, std::int32_t preDelayMs);
    std::string WriteStatusText(std::int32_t code) const;
    // Sends a write and keeps it, once it has gone out, for the check that reads it back.
    int WriteChecked(std::int32_t code, std::span<const std::uint8_t> data, std::uint32_t address,
                     std::int32_t check);
    int IssueCheck(std::int32_t code);
    int StartCheckRead(std::int32_t code);
    void OnCheckReply(std::int32_t code);

    SessionRecord session_;
    std::uint8_t retries_ = 0;
    CAlarmConfig* model_;
    UploadOptions* options_;
    // Set once a write's error has stayed: the hang-up steps that follow are not tried again.
    bool errorKept_ = false;
    int writesDone_ = 0;
    int writesStarted_ = 0;  // writes whose bytes went out or were about to
    // What the running request sends: it must outlive the request.
    std::vector<std::uint8_t> sent_;
    CUploadCheckFlow checks_;
};
