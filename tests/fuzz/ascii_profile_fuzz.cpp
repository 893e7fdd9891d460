// The ASCII profile import: a text file's rows, the split of its lines by a separator and the
// import of a column into an hourly logger's profiles. The first byte picks the separator,
// the second the start row, the third the column, the days and the first day type. Checks: the
// rows' form, CR LF read as LF, the split's columns, and only finite values imported.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ascii_profile_reader.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "logger/profile_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const char separators[] = {' ', ';', ',', '\t'};
    const char separator = separators[data[0] % 4];
    const int startRow = data[1] % 8;
    const std::uint8_t choice = data[2];
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    const std::vector<std::string> lines = ascii_import::SplitPreviewLines(text);
    for (const std::string& line : lines) {
        // Rows are short, hold no tab or line end and end in no blank.
        if (line.size() > ascii_import::kMaxRowChars) __builtin_trap();
        if (line.find_first_of("\t\n") != std::string::npos) __builtin_trap();
        if (!line.empty() && (line.back() == ' ' || line.back() == '\r')) __builtin_trap();
    }
    // CR LF ends a line exactly as LF does.
    std::string lfOnly;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lfOnly.push_back(text[i]);
    if (ascii_import::SplitPreviewLines(lfOnly) != lines) __builtin_trap();
    const std::string start = static_cast<std::size_t>(startRow) < lines.size() ? lines[startRow] : "";
    const int columns = ascii_import::CountColumns(start, separator);
    if (columns < 1 || static_cast<std::size_t>(columns) > start.size() + 1) __builtin_trap();
    const auto rows = ascii_import::FormatRows(lines, startRow, columns, separator);
    for (const auto& row : rows) {
        if (row.size() != static_cast<std::size_t>(columns)) __builtin_trap();
        for (const std::string& field : row)
            if (field.find(separator) != std::string::npos) __builtin_trap();
    }

    CAlarmConfig config;
    config.ApplyLoggerType(12, 0);
    if (ImportProfilesFromList(config, 0, rows, choice % (columns + 1), 1 + (choice >> 3) % 7,
                               (choice >> 5) % 7, choice & 1) != 1)
        __builtin_trap();
    // Every imported value is a number the logger's encoders can take.
    for (int dayType = 0; dayType < 7; ++dayType)
        for (int band = 0; band < 2; ++band)
            for (int p = 0; p < HourlyProfiles::kHours; ++p)
                if (!std::isfinite(config.GetProfileBand(dayType, 0, band)[p])) __builtin_trap();
    return 0;
}
