// Changes to "corvane.cfg" made by the settings dialogs. Each group that a change touches is
// taken from the file's own record of its tag (what the suite's programs stored there, before
// the repairs and defaults the program applies in memory), or from the program's record when
// the file has none; the changed groups are then written in one replacement of the file, so a
// failed write leaves the old file whole. Records of other tags are kept as they are. A file that
// could not be read is never written from the program's record.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "suite/suite_config_record.h"

class CConfigRewrite {
public:
    // `current` is the program's record; `path` the file to rewrite.
    CConfigRewrite(const SuiteConfigRecord& current, std::string path);
    ~CConfigRewrite();
    CConfigRewrite(const CConfigRewrite&) = delete;
    CConfigRewrite& operator=(const CConfigRewrite&) = delete;

    void SetU8(ConfigField field, std::uint8_t value);
    void SetI32(ConfigField field, std::int32_t value);
    // False when the text does not fit the field with its terminator (nothing changes).
    bool SetText(ConfigField field, std::string_view text);

    // The record as it will be written (groups not touched hold the program's values).
    const SuiteConfigRecord& Image() const { return *image_; }
    bool HasChanges() const { return !touched_.empty(); }

    // Writes every touched group as the file's record of its tag; true when the file was
    // replaced whole. Nothing touched writes nothing and answers true. When the file could not
    // be read for a touched group (another program held it through every try, ...), nothing is
    // written and the answer is false with the cause of that read.
    bool Write();
    // The file cause of the last Write that failed (a full disk is kCauseDiskFull, a file another
    // program held a held cause); kCauseNone after one that succeeded.
    int LastCause() const { return lastCause_; }
    const std::string& Path() const { return path_; }

private:
    // Brings the field's group from the file into the image the first time it is touched.
    void Touch(ConfigField field);

    std::unique_ptr<SuiteConfigRecord> image_;
    std::string path_;
    std::set<int> touched_;
    int lastCause_ = 0;
    // The cause of the first read of a touched group that could not read the file at all.
    int readCause_ = 0;
};
