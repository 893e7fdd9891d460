// The settings that a chosen site's logger database record gives the session record and the
// model: the input is the record, cut or zero-filled to its size as the store read gives it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "editor/site_settings.h"
#include "logger/alarm_config.h"
#include "suite/logger_type_table.h"

namespace {

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LoggerSetupRecord record;
    record.bytes.fill(0);
    if (size > 0) std::memcpy(record.bytes.data(), data, std::min(size, record.bytes.size()));
    static CAlarmConfig model;
    SessionRecord session;
    editor::ApplySiteRecord(record, model, session);
    // Every text ends within its field, and the channel count is the type's.
    if (!Terminated(session.telephone) || !Terminated(session.pager) || !Terminated(session.loggerNumber))
        __builtin_trap();
    if (session.channelCount != static_cast<std::int8_t>(FindLoggerTypeRow(model.GetLoggerType()).channels))
        __builtin_trap();
    return 0;
}
