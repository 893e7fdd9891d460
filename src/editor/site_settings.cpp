#include "editor/site_settings.h"

#include <memory>
#include <string>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"
#include "suite/logger_type_table.h"
#include "suite/record_store.h"

namespace editor {

namespace {

using R = LoggerSetupRecord;

// The text of a record field, up to its first NUL or the field's end: a field without a NUL
// never runs into the next one.
std::string_view FieldText(const LoggerSetupRecord& record, std::size_t offset) {
    return vt::le::Text(record.Span(), offset, R::kTextSize31);
}

}  // namespace

void ApplySiteRecord(const LoggerSetupRecord& record, CAlarmConfig& model, SessionRecord& session) {
    const std::uint8_t type = record.bytes[R::kTypeCode];
    model.ApplyLoggerType(type, 0);
    session.loggerType = type;
    session.connectionType = record.bytes[R::kConnectionType];
    session.baudCode = record.bytes[R::kBaudCode];
    SetRecordText(session.telephone, FieldText(record, R::kTelephone));
    SetRecordText(session.pager, FieldText(record, R::kPagerNumber));
    SetRecordText(session.loggerNumber, FieldText(record, R::kOwnTelephone));
    session.dialMode = record.bytes[R::kDialMode];
    // The count is held as a signed byte in the type table's sense.
    session.channelCount = static_cast<std::int8_t>(FindLoggerTypeRow(model.GetLoggerType()).channels);
}

bool LoadSiteSettings(CAlarmConfig& model, SessionRecord& session, const char* dataFolder, const char* zoneId,
                      const char* zoneText, const char* locationId, const char* locationText) {
    model.SetSite(zoneId, zoneText, locationId, locationText);
    std::string key = zoneId != nullptr ? zoneId : "";
    key += locationId != nullptr ? locationId : "";
    std::unique_ptr<CRecordStore> store = CRecordStore::OpenLoggerDb(dataFolder, false, nullptr, false);
    auto record = std::make_unique<LoggerSetupRecord>();
    const bool read = store != nullptr && ReadLoggerSetup(*store, key.c_str(), *record) == 0;
    if (read) ApplySiteRecord(*record, model, session);
    CRecordStore::CloseAndFlush(std::move(store));
    return read;
}

}  // namespace editor
