// The settings of a chosen site: the model takes the site, and the session record takes the
// logger type, link settings and numbers of the site's logger database record. The main frame
// calls LoadSiteSettings with its own model and session record when a site is chosen (its
// location command, the Zone and Location buttons of the link dialogs).
#pragma once

#include "logger/session_records.h"
#include "suite/logger_setup_record.h"

class CAlarmConfig;

namespace editor {

// Copies the record's settings: the model is re-typed to the record's logger type, and the
// session record takes that type, the connection type, baud code, dial mode, the telephone,
// pager and the logger's own number (each read within its field of the record and cut to the
// session's field), and the type's channel count. Other fields stay as they were.
void ApplySiteRecord(const LoggerSetupRecord& record, CAlarmConfig& model, SessionRecord& session);

// Sets the model's site, then reads the record of the key zone id + location id from the
// logger database in `dataFolder` and applies it. Without a record the session record is
// left unchanged; nothing is shown. True when a record was read.
bool LoadSiteSettings(CAlarmConfig& model, SessionRecord& session, const char* dataFolder, const char* zoneId,
                      const char* zoneText, const char* locationId, const char* locationText);

}  // namespace editor
