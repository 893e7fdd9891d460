// Helpers for the tests of the logon files, site folders and logger records: logger record
// defaults, and small writers of raw files, tagged record files and stores.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sharedfiles/record_file.h"
#include "suite/logger_setup_record.h"
#include "suite/store_writer.h"
#include "support/scratch_folder.h"

namespace records_test {

// Logger record defaults that do not depend on the running program's configuration.
inline LoggerSetupDefaults TestSetupDefaults() {
    LoggerSetupDefaults d;
    d.loggerType = 49;
    d.baudCode = 4;
    d.newLoggerText = "New logger";
    d.now = 1700000000 + 3600;  // 14 Nov 2023 23:13:20 on the logger clock
    d.channel0Name = "Flow";
    d.channelName = "Pressure";
    d.configFolder = "/nonexistent-folder";
    d.defaultPipeSize = 100.0;
    return d;
}

// Appends one record (type, tag, data) to a tagged record file, creating it when missing.
inline bool AddRecord(const std::string& path, std::uint8_t type, std::uint8_t tag,
                      const std::vector<std::uint8_t>& data) {
    RecordRequest node;
    node.type = type;
    node.tag = tag;
    node.data = const_cast<std::uint8_t*>(data.data());
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(data.size());
    CRecordFile file;
    return file.WriteRecordList(path.c_str(), &node, 0) == 1;
}

// Writes a keyed record store "loggerdb" of one record under `key`, with the layout version
// `version` and id lengths 4 and 3.
inline void WriteLoggerStore(const std::string& folder, float version, const std::string& key,
                             const std::vector<std::uint8_t>& data) {
    rectest::StoreWriter(version, 4, 3).Record(key, data).Write(folder);
}

}  // namespace records_test
