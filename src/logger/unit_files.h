// The suite's units files: three text files of display units, one per units setting, and one
// tagged record file per unit code with the unit's quantity name, base units and display units.
// Both are outside input: lines and texts are cut at their fields, numbers are read with a full
// stop (or a first comma) as decimal point whatever the locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "logger/channel_units.h"

// The 70-byte record read along with a unit's units and carried as stored (16-bit value, float,
// 64 bytes).
struct UnitExtraRecord {
    static constexpr std::size_t kSize = 70;
    std::array<std::uint8_t, kSize> bytes{};
};

// The units text files of the units folder.
class CUnitFiles {
public:
    enum Kind : int { kMetric = 0, kUsGallons = 1, kImperialGallons = 2 };
    static constexpr const char* kFileNames[] = {"units.ltr", "units.usg", "units.img"};

    // The files of the suite configuration's units folder (the working folder when none).
    CUnitFiles();
    explicit CUnitFiles(std::string_view unitsFolder);

    // The file of kind 1 or 2, and of kind 0 for any other value.
    const std::string& GetPath(int kind) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::array<std::string, 3> paths_;
};

// The units folder of the suite configuration, or the working folder when there is none.
std::string SuiteUnitsFolder();

// The record file of a unit code: "S%04d001.SOR" in the units folder.
std::string UnitRecordFileName(std::string_view unitsFolder, int code);

// Record types and tags of a unit's record file.
namespace unit_record {
inline constexpr std::uint8_t kType = 6;
inline constexpr std::uint8_t kQuantityName = 128;  // 32 bytes of text
inline constexpr std::uint8_t kBaseUnits = 129;     // a ChannelUnits
inline constexpr std::uint8_t kDisplayUnits = 130;  // a ChannelUnits
inline constexpr std::uint8_t kExtra = 131;         // a UnitExtraRecord
inline constexpr std::size_t kQuantityNameSize = 32;
inline constexpr std::size_t kQuantityNameLength = 29;
}  // namespace unit_record

// A number of a units file: the first ',' is a decimal point; a text without '.' reads as an
// integer; otherwise trailing '0's are dropped and then a trailing '.', which leaves an integer,
// else the text reads as a decimal number. Reading stops at the first character that does not
// belong to the number; a text that holds no number, or one that a float cannot hold, reads
// as 0.
float ParseUnitNumber(std::string_view text);

// One line of a units text file: "name factor code [offset]", fields separated by blanks.
struct UnitLine {
    static constexpr std::size_t kMaxLine = 254;       // characters of a line that are read
    static constexpr std::size_t kMaxNumberText = 31;  // characters of a number's field
    std::string name;  // underscores turned into blanks, cut to the name field
    float factor = 1.0f;
    int code = 0;
    float offset = 0.0f;

    // False when the line has fewer than three fields (the code must be an integer).
    bool Parse(std::string_view line);
    ChannelUnits ToUnits() const;
};

// The units of a unit code: the record file's display units, or those of the code's line in
// the units text file (codes 0..99), or the base units when the display units are not
// confirmed; engineering units (empty name, factor 1, offset 0) when none are found. `extra`
// receives the record file's 70-byte record, zero when it has none.
void LoadChannelUnits(int code, const std::string& unitsFilePath, std::string_view unitsFolder,
                      ChannelUnits& units, UnitExtraRecord& extra);
// The same with the suite configuration's units folder.
void LoadChannelUnits(int code, const std::string& unitsFilePath, ChannelUnits& units,
                      UnitExtraRecord& extra);

// The translated quantity name of a unit code: a word for codes 1..28, the record file's
// quantity name (at most 29 characters) for codes above 100, else word 86.
std::string GetQuantityName(int code, std::string_view unitsFolder);
std::string GetQuantityName(int code);
