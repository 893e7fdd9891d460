// The suite configuration of the running program: the record read from "corvane.cfg", the
// labels of the serial ports, the working folder and the site-identifier lengths of the logger
// database; it also gives "now" on the logger clock for the whole program.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/com_port_list.h"
#include "suite/logger_time.h"
#include "suite/suite_config_record.h"

class CSuiteConfig {
public:
    static constexpr int kPortCount = 32;
    static constexpr std::int32_t kSupportedVersion = 310;
    static constexpr std::size_t kLoggerTypeListSize = 104;

    // The working folder is the current folder; ports are described from the real sysfs.
    CSuiteConfig();
    // For a given working folder and sysfs root (tests, tools).
    explicit CSuiteConfig(ComPortSources sources);
    ~CSuiteConfig();
    CSuiteConfig(const CSuiteConfig&) = delete;
    CSuiteConfig& operator=(const CSuiteConfig&) = delete;

    // Builds the daylight-saving rows and port labels, sets the defaults, reads "corvane.cfg"
    // from `folder` (null: the working folder) and checks the logger database. Answers the
    // loaded flag: 1 when the file was read.
    int Load(const char* folder = nullptr);
    // Reads the file over the record's current contents; answers the loaded flag.
    int ReadConfigFile(const char* folder = nullptr);
    // Stores a logon path (null: the working folder) and writes it into "corvane.cfg" in
    // `folder` (null: the working folder) when it differs from the stored one. False when the
    // path does not fit its field (nothing is stored) or the file could not be written.
    bool SaveLogonPath(const char* path, const char* folder);
    // Reads the logger database's index header: its version and the site-id lengths. True when
    // this program reads that version.
    bool CheckDatabaseVersion(void* window = nullptr);

    SuiteConfigRecord& GetRecord() { return *record_; }
    const SuiteConfigRecord& GetRecord() const { return *record_; }
    const std::string& GetWorkingFolder() const { return workingFolder_; }
    // The sysfs tree the port labels are read from.
    const std::string& GetSysfsRoot() const { return sysfsRoot_; }
    std::string_view GetDataFolder() const;
    std::string_view GetSecondDataFolder() const;
    // The units folder, or the working folder when it is empty.
    std::string_view GetUnitsFolder() const;
    // The proxy settings of server row 0, whatever row is asked.
    std::span<const std::uint8_t> GetProxySettings(int row) const;
    // The port's label, or "COM%d" of index + 1 when there is none.
    std::string GetPortLabel(int portIndex) const;
    const char* GetDateFormatString() const;
    const char* GetZoneDbName() const { return "zonedb"; }
    const char* GetLoggerDbName() const { return "loggerdb"; }
    std::int16_t GetZoneIdLength() const { return zoneIdLength_; }
    std::int16_t GetLocationIdLength() const { return locationIdLength_; }
    bool UsesZones() const;
    double GetDefaultPipeSize() const;
    // The list byte at the logger type's position; 0 for a type without one.
    std::uint8_t IsLoggerTypeListed(int loggerType, const std::uint8_t* typeList) const;

    // Now plus `offsetSeconds` on the logger clock (local wall time read as a logger count);
    // the broken-down time goes into `out` when given.
    std::int32_t GetNow(LoggerTime* out, std::int32_t offsetSeconds) const;
    // Seconds to add to local time for the logger clock.
    std::int32_t GetDstOffset() const;
    std::int32_t GetLoggerNow(LoggerTime* out) const;

    bool IsLoaded() const { return loaded_ != 0; }
    std::int32_t DatabaseOk() const { return databaseOk_; }
    std::int32_t GetStoreVersion() const { return storeVersion_; }
    std::int32_t GetSupportedVersion() const { return supportedVersion_; }

private:
    void CopyDstRows();
    void RepairAfterRead();
    void ComposeDataFolder();
    void RepairServerRows();

    std::unique_ptr<SuiteConfigRecord> record_;
    std::vector<std::string> portLabels_;
    std::string workingFolder_;
    std::string sysfsRoot_;
    std::int16_t zoneIdLength_ = 4;
    std::int16_t locationIdLength_ = 3;
    std::int32_t storeVersion_ = -1;
    std::int32_t supportedVersion_ = -1;
    std::uint8_t loaded_ = 0;
    std::int32_t databaseOk_ = 0;
};

extern CSuiteConfig* g_suiteConfig;

// The date-format code 0 to 5 of the user's locale (LC_TIME), from its short date.
int GetLocaleDateFormatCode();
// The code of a short date pattern (strftime form) and of the short date text of 30 October
// 2011; 3 when the text matches no order.
int DateFormatCodeFromPattern(const char* pattern);
int DateFormatCodeFromText(std::string_view shortDate);
// The sub-folder of the data folder for shared request files.
const char* GetAllUsersFolderName();
