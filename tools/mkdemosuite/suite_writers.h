// Writers of the suite files for which the program itself has only a reader: word files,
// "default.lan", the keyed record store, bitmaps and logged-data sets. Each follows the layout
// and the sums of the program's reader (the same constants and checksum functions), and each
// file it writes is read back by that reader in the tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Word number to English text, read from the text source: one "number<TAB>text" line each;
// empty lines and lines starting with '#' are skipped. False (and `error` set) for a line
// without a number and a tab, or a number outside 0..limit-1 or given twice.
bool ParseWordSource(std::string_view source, int limit, std::map<int, std::string>& words,
                     std::string* error);

// A word file of `count` records for words first..first+count-1; a word the map lacks reads
// "[word N]".
std::vector<std::uint8_t> MakeWordFile(const std::map<int, std::string>& words, int first, int count);

// A 206-byte "default.lan" record naming a language and its word-file extension.
std::vector<std::uint8_t> MakeLanguageChoice(std::string_view languageName, std::string_view extension);

// One record of a keyed record store: its key and its data.
struct StoreRecord {
    std::string key;
    std::vector<std::uint8_t> data;
};

// Writes the store `name` into `folder`: the index (layout version 3.10, the id lengths given),
// one data file ".000" and the name file, and the ".upd" marker. False when a file could not
// be written.
bool WriteRecordStore(const std::string& folder, const std::string& name,
                      const std::vector<StoreRecord>& records, std::uint8_t zoneLength,
                      std::uint8_t locationLength);

// A 24-bit bitmap file of width x height pixels, `rgb` holding 3 bytes a pixel, top row first.
std::vector<std::uint8_t> MakeBitmapFile(int width, int height, const std::vector<std::uint8_t>& rgb);

// A logged-data set: the header file at `headerPath` (interval and start of logging) and the
// data file beside it (last letter 'D') holding the 16-bit series. False when a file could not
// be written.
bool WriteLoggedDataSet(const std::string& headerPath, std::int64_t startOfLogging, int intervalSeconds,
                        const std::vector<std::int16_t>& series);

// Writes bytes or a text to a file; false when it could not be written whole.
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace demo
