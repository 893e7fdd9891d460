#include "comms/upload_messages.h"

#include "comms/comms_dialog.h"
#include "comms/comms_errors.h"
#include "comms/upload_steps.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"
#include "suite/word_table.h"

std::string UploadWord(int number) {
    return g_wordTable ? g_wordTable->GetWordString(number) : std::string();
}

CommsSetup UploadSetupOf(const SessionRecord* session) {
    return session ? CommsSetupFromSession(*session) : CommsSetup{};
}

void ShowNothingWrittenMessage(void* owner) {
    ShowErrorBox(owner, "%s", kNothingWrittenText);
}

void ShowPartlyWrittenMessage(void* owner, int linkResult) {
    const std::string text = vt::CheckedFormat(UploadWord(LinkResultWord(linkResult)), {}) + "\n\n" +
                             UploadWord(kWordPartlyWritten);
    ShowErrorBox(owner, "%s", text.c_str());
}

std::string UploadRangeMessage(CAlarmConfig& config, const UploadRangeError& error) {
    RangeFailure f;
    // A level or differential level of the binary settings frame reads as a level.
    f.step = error.step == STEP_UPLOAD_BINARY_SETTINGS ? STEP_UPLOAD_LEVELS : error.step;
    f.channel = error.channel;
    f.dayType = error.dayType;
    f.value = config.ToDisplayUnits(error.channel, error.value);
    f.lowest = config.ToDisplayUnits(error.channel, config.RawToValue(error.channel, -32768));
    f.highest = config.ToDisplayUnits(error.channel, config.RawToValue(error.channel, 32767));
    return FormatRangeErrorMessage(f);
}
