// The download session: reads a logger's identity and alarm configuration over the link into
// the alarm configuration it is given, filled in place, as the download options choose. With
// the identify-only session mode it only identifies the logger. A logger that answers as
// another type than expected re-types the configuration and gets new session steps in the
// middle of the exchange.
#pragma once

#include <cstdint>

#include "comms/comms_dialog.h"
#include "logger/session_records.h"

class CAlarmConfig;

// Session step codes of the download.
enum DownloadStep : std::int32_t {
    STEP_IDENTIFY = 36,
    STEP_TELEPHONES = 37,
    STEP_LEVELS = 38,
    STEP_COMMENTS = 39,
    STEP_PROFILE_FIRST = 40,  // + channel 0..15
    STEP_PROFILE_LAST = 55,
    STEP_ALARM_TABLE = 56,
    STEP_EXCEEDANCES = 57,
    STEP_MIN_MAX_FIRST = 58,  // + channel 0..15
    STEP_MIN_MAX_LAST = 73,
    STEP_OCCURRENCES_FIRST = 74,  // + channel 0..15
    STEP_OCCURRENCES_LAST = 89,
    STEP_DIFFERENTIALS = 90,
    STEP_STATUS_AREA = 91,  // types 14 and 15
    STEP_SETUP_AREA = 92,
    STEP_RUN_STATE = 93,
    STEP_ALARM_AREA = 94,
};

class CDownloadDlg : public CCommsDlg {
public:
    // Errors of the memory-protocol loggers kept as the exchange's result.
    static constexpr int kErrorAreaRead = 50;
    static constexpr int kErrorFirmware = 51;
    // Where a memory-protocol logger keeps its alarm area.
    static constexpr std::uint32_t kAlarmAreaAddress = 0x60002000;

    // Applies the interface-device rule to the caller's record (which keeps the change) after
    // the exchange has taken its connection fields, then keeps a copy of it.
    CDownloadDlg(const DownloadOptions* options, SessionRecord* record, CAlarmConfig* model);

    int ReportError() override;
    int AddSteps(int count) override;
    int IssueStep() override;
    int OnReply() override;
    int OnFinish() override;

    // Writes the session steps of the current logger type over the list from the first
    // session step, then the closing steps, then STEP_END to the end.
    void RebuildSessionSteps();
    // The logger turned out to be of `type`: the configuration re-typed fresh, the session's
    // type, the list and the dialog's caption follow.
    void Retype(std::uint8_t type);

    const SessionRecord& Session() const { return session_; }

private:
    void ReadIdentification();
    // The reply of a session step into the model.
    void ReadReply(std::int32_t code);
    // The data bytes of the reply to a step's request (0 where its reader has no fixed size).
    std::int32_t ReplyBytesOf(std::int32_t code) const;
    std::uint8_t Type() const { return session_.loggerType; }

    SessionRecord session_{};
    CAlarmConfig* model_;
    const DownloadOptions* options_;
};
