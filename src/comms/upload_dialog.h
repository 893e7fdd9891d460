// The upload session: writes an alarm configuration into a logger over the serial link, for
// every logger type but 14 and 15. It reads the logger's information block first, checks that
// every value to be sent fits the logger's 16-bit raw range, and only then sends the settings
// blocks: one ASCII command per block, or for loggers of the binary protocol one frame holding
// all settings and frames of profile packets. What it writes is chosen by the upload options.
// Last it reads back what it wrote, with the requests a download makes, and sends again what the
// logger does not hold: it ends as success only when the logger holds every write.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comms/comms_dialog.h"
#include "comms/upload_range_check.h"
#include "comms/upload_readback.h"
#include "comms/upload_steps.h"
#include "logger/info_block_readers.h"
#include "logger/session_records.h"

class CAlarmConfig;

class CUploadDlg : public CCommsDlg {
public:
    // The session's own error: a reply it needs (the information block, the comment) could not
    // be read, so nothing is written.
    static constexpr int kErrorReplyUnreadable = 50;
    // A check found, after the repeats, that the logger does not hold what was written.
    static constexpr int kErrorNotHeld = kUploadErrorNotHeld;

    // The options and the model are the caller's and outlive the dialog; the record is copied.
    CUploadDlg(UploadOptions* options, const SessionRecord* session, CAlarmConfig* model);

    int AddSteps(int count) override;
    int IssueStep() override;
    int OnReply() override;
    int OnFinish() override;
    // The message of an upload that ended without error yet wrote nothing, and of one that
    // failed or was aborted after a write had started.
    int ReportError() override;

    // The range check from the current step on: 1 when every value fits; else 0, with the rest
    // of the session passed over.
    std::uint8_t CheckRanges();
    // The profile packets of the selected channels (for a range failure: one, so that the
    // profile step is there for the check to refuse).
    int CountProfilePackets();

    // State, for tests.
    std::uint8_t RangeOk() const { return rangeOk_; }
    const std::optional<UploadRangeError>& RangeError() const { return rangeError_; }
    int WritesDone() const { return writesDone_; }
    int WritesStarted() const { return writesStarted_; }
    int PacketsSent() const { return packetsSent_; }

private:
    bool Binary() const;
    // Each answers 0 when a request started, -1 when nothing was sent.
    int IssueSessionStep(std::int32_t code);
    std::string WriteStatusText(std::int32_t code) const;
    int SendBlock(const std::vector<std::uint8_t>& block);
    int SendBinarySettings();
    int SendProfileFrame();
    // Closes a frame and sends it, as the write of `code` that leaves `expected` in the logger.
    int SendFrame(const std::vector<std::uint8_t>& frame, std::int32_t pos, std::int32_t payloadCount,
                  std::int32_t code, std::vector<Expectation> expected);
    int SendClosedFrame(const std::vector<std::uint8_t>& frame);
    // What the write that is about to go out leaves in the logger, kept once it went out.
    void Expect(std::int32_t code, const std::vector<std::uint8_t>& bytes, std::vector<Expectation> expected);
    // Where the logger keeps the comments as their check reads them back.
    std::pair<std::size_t, std::optional<std::size_t>> CommentPlace() const;
    void ReadCommentReply();
    // A check: sends again a write the logger does not hold, else reads the part back; then
    // compares what it read.
    int IssueCheck(std::int32_t code);
    int StartCheckRead(std::int32_t code);
    void OnCheckReply(std::int32_t code);
    std::optional<std::vector<std::uint8_t>> ReadCheck(std::int32_t code);
    // A block that refused a value while being built: the error stays and nothing is sent.
    int Refuse(std::int32_t code);
    // Shows why an upload without a link error did not end as success; false when it did.
    bool ShowOutcome();

    SessionRecord session_;
    int packetsSent_ = 0;
    CAlarmConfig* model_;
    UploadOptions* options_;
    std::uint8_t rangeOk_ = 1;
    bool rangeChecked_ = false;
    std::optional<UploadRangeError> rangeError_;
    int writesDone_ = 0;
    // Writes whose bytes went out or were about to, whatever became of them.
    int writesStarted_ = 0;
    // What the running request sends: it must outlive the request.
    std::vector<std::uint8_t> sent_;
    // What was written, checked against what the logger reads back.
    CUploadCheckFlow checks_;
    // Type 1: the first comment reply that held just a short comment, read again to tell a logger
    // that keeps only that from a reply that lost every record after its first.
    std::optional<std::array<std::uint8_t, kShortCommentSize>> firstShortReply_;
    bool shortCommentOnly_ = false;
};
