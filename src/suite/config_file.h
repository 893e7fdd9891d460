// Defaults and reading of the suite configuration file "corvane.cfg" into a SuiteConfigRecord.
#pragma once

#include <cstdint>
#include <string>

#include "suite/suite_config_record.h"

inline constexpr const char* kConfigFileName = "corvane.cfg";

// "corvane.cfg" in `folder`: the existing file whose name matches without regard to case, else
// the exact name.
std::string ConfigFilePath(const std::string& folder);

// The base URL of the suite's service, the default of every server row, and the host fragment
// of the retired service whose rows are pointed back at it.
inline constexpr const char* kSuiteServiceUrl = "https://service.corvane.example.com/suite";
inline constexpr const char* kRetiredServiceHost = "legacy.corvane.example.net";

// What the defaults depend on besides the record.
struct ConfigDefaultsContext {
    std::string workingFolder;   // the current folder: the data folder lies below it
    int localeDateCode = 3;      // the date-format code of the user's locale
    std::int32_t loggerNow = 0;  // the current logger-clock time
};

// Sets every default of the record. The record is not cleared first: bytes that no default
// names keep their values. A composed folder that does not fit its field is refused and the
// field keeps its old value.
void SetConfigDefaults(SuiteConfigRecord& record, const ConfigDefaultsContext& context);

// Reads the file at `path` into the record over its defaults and makes the repairs that follow
// a read. 1 when the file was read; 0 when it could not be opened, was too short or failed its
// check (the record then keeps its defaults).
int ReadSuiteConfigFile(SuiteConfigRecord& record, const std::string& path, int localeDateCode);

// Composes "<folder>/<subfolder>" into a text field; refused (false, old value kept) when it
// does not fit.
bool SetComposedFolder(SuiteConfigRecord& record, ConfigField field, std::string_view folder,
                       std::string_view subfolder);
