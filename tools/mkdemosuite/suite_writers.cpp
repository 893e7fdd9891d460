/*
 * Builds the binary files for the suite that the program only reads: word files, the language
 * choice, the keyed record store, 24-bit bitmaps and logged-data sets. Each writer lays its bytes
 * out with the reader's own constants and sum functions (CWordTable, CRecordStore, CRecordFile)
 * and the little-endian helpers. ParseWordSource turns a text source into the map that
 * MakeWordFile encodes. The Make functions return bytes that the caller passes to WriteWholeFile.
 * WriteRecordStore and WriteLoggedDataSet write their files themselves. No state is shared between
 * calls.
 */
#include "suite_writers.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <span>

#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "suite/logger_time.h"
#include "suite/record_store.h"
#include "suite/site_id_codec.h"
#include "suite/word_table.h"

namespace demo {

namespace le = vt::le;

namespace {

// The check byte of a word file's string: the low 8 bits of the sum of its bytes.
std::uint8_t CheckByte(std::string_view s) {
    // Overflow past 8 bits simply wraps: "W12" is 87 + 49 + 50 = 186.
    unsigned sum = 0;
    for (unsigned char c : s) sum += c;
    return static_cast<std::uint8_t>(sum);
}

// Appends one record: a zeroed head of kRecordHeadSize bytes holding the key length (16-bit at 0),
// the key's check byte (at 2), the text length (16-bit at 4) and the text's check byte (at 6),
// followed by the key bytes and the text bytes with no terminators.
void AppendWordRecord(std::vector<std::uint8_t>& file, std::string_view key, std::string_view text) {
    const std::size_t at = file.size();
    file.resize(at + CWordTable::kRecordHeadSize, 0);
    std::span<std::uint8_t> head(file.data() + at, CWordTable::kRecordHeadSize);
    le::PutI16(head, 0, static_cast<std::int16_t>(key.size()));
    head[2] = CheckByte(key);
    le::PutI16(head, 4, static_cast<std::int16_t>(text.size()));
    head[6] = CheckByte(text);
    file.insert(file.end(), key.begin(), key.end());
    file.insert(file.end(), text.begin(), text.end());
}

// Links the nodes of a request list in order.
void Chain(std::vector<RecordRequest>& nodes) {
    // The links are pointers into the vector, so it must not grow or be reallocated after
    // chaining; the last node's next is left as Node made it.
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
}

// Elements are single bytes, so elementCount is the byte count of `data`; the buffer must outlive
// the write.
RecordRequest Node(std::uint8_t type, std::uint8_t tag, void* data, std::size_t size) {
    RecordRequest r;
    r.type = type;
    r.tag = tag;
    r.data = data;
    r.elementSize = 1;
    r.elementCount = static_cast<std::int32_t>(size);
    return r;
}

}  // namespace

bool ParseWordSource(std::string_view source, int limit, std::map<int, std::string>& words,
                     std::string* error) {
    int lineNumber = 0;
    while (!source.empty()) {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // A last line without '\n' is still read, and a final '\n' ends the loop without an extra
        // empty line; line numbers count skipped lines too, so errors point at the real line.
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        ++lineNumber;
        // Strips the CR of CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab = line.find('\t');
        int number = -1;
        const auto [ptr, ec] =
            std::from_chars(line.data(), line.data() + (tab == std::string_view::npos ? 0 : tab), number);
        // The number must fill everything before the tab: for "12a<TAB>x" the parse stops at 'a'
        // and the line is rejected.
        const bool numeric = tab != std::string_view::npos && ec == std::errc() && ptr == line.data() + tab;
        const char* fault = nullptr;
        if (!numeric) {
            fault = "no word number and tab";
        } else if (number < 0 || number >= limit) {
            fault = "word number out of range";
        } else if (!words.emplace(number, std::string(line.substr(tab + 1))).second) {
            fault = "word number given twice";
        }
        if (fault != nullptr) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": " + fault;
            // On failure the map keeps the words of the lines before the faulty one.
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> MakeWordFile(const std::map<int, std::string>& words, int first, int count) {
    std::vector<std::uint8_t> file(CWordTable::kHeaderSize, 0);
    std::memcpy(file.data(), CWordTable::kIdent, CWordTable::kIdentSize);
    // The header sum is taken after the ident is copied and while its own field is still zero,
    // since WordFileHeaderSum reads the header bytes.
    le::PutU16(file, CWordTable::kHeaderSumOffset, WordFileHeaderSum(file));
    // Records are keyed "W<n>" in number order; words in the map outside first..first+count-1 are
    // left out.
    for (int n = first; n < first + count; ++n) {
        const auto it = words.find(n);
        const std::string text = it != words.end() ? it->second : "[word " + std::to_string(n) + "]";
        AppendWordRecord(file, "W" + std::to_string(n), text);
    }
    return file;
}

std::vector<std::uint8_t> MakeLanguageChoice(std::string_view languageName, std::string_view extension) {
    std::vector<std::uint8_t> record(CWordTable::kLanguageRecordSize, 0);
    le::PutText(record, CWordTable::kLanguageNameOffset, CWordTable::kLanguageNameSize, languageName);
    // The extension gets one byte less than its field, so the field's last byte stays zero; the
    // name may fill its whole field.
    le::PutText(record, CWordTable::kLanguageExtOffset, CWordTable::kLanguageExtSize - 1, extension);
    // The sum is written last so that it covers the finished name and extension.
    le::PutU16(record, CWordTable::kLanguageSumOffset, CWordTable::LanguageRecordSum(record));
    return record;
}

// Builds three parallel parts in record order: an index entry per record (key, file number 0 for
// ".000", offset of the record's head in the data), a data head (length, offset of its name entry,
// 16-bit checksum) followed by the bytes, and a fixed-size name entry. With records of 10 and 20
// bytes, the index offsets are 0 and kDataHeadSize + 10, and the name offsets are 0 and
// kNameEntrySize.
bool WriteRecordStore(const std::string& folder, const std::string& name,
                      const std::vector<StoreRecord>& records, std::uint8_t zoneLength,
                      std::uint8_t locationLength) {
    using S = CRecordStore;
    std::vector<std::uint8_t> index(S::kIndexHeaderSize, 0);
    index[S::kZoneLengthOffset] = zoneLength;
    index[S::kLocationLengthOffset] = locationLength;
    le::PutF32(index, S::kVersionOffset, static_cast<float>(S::kCurrentVersion) / 100.0f);
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> names;
    for (const StoreRecord& r : records) {
        std::vector<std::uint8_t> entry(S::kEntrySize, 0);
        le::PutText(entry, 0, S::kKeySize - 1, r.key);
        le::PutI16(entry, S::kEntryFileOffset, 0);
        le::PutI32(entry, S::kEntryRecordOffset, static_cast<std::int32_t>(data.size()));
        index.insert(index.end(), entry.begin(), entry.end());

        std::vector<std::uint8_t> head(S::kDataHeadSize, 0);
        const auto length = static_cast<std::int32_t>(r.data.size());
        le::PutI32(head, S::kHeadLengthOffset, length);
        le::PutI32(head, S::kHeadNameOffset, static_cast<std::int32_t>(names.size()));
        le::PutU16(head, S::kHeadChecksumOffset, S::Checksum16(r.data.data(), length));
        data.insert(data.end(), head.begin(), head.end());
        data.insert(data.end(), r.data.begin(), r.data.end());

        std::vector<std::uint8_t> nameEntry(S::kNameEntrySize, 0);
        le::PutText(nameEntry, 0, S::kKeySize - 1, r.key);
        names.insert(names.end(), nameEntry.begin(), nameEntry.end());
    }
    const std::string base = folder + "/" + name;
    // The && chain stops at the first file that fails and leaves the files already written; ".upd"
    // is written empty.
    return WriteWholeFile(base + ".idx", index) && WriteWholeFile(base + ".000", data) &&
           WriteWholeFile(base + ".nmx", names) && WriteWholeFile(base + ".upd", std::string_view());
}

std::vector<std::uint8_t> MakeBitmapFile(int width, int height, const std::vector<std::uint8_t>& rgb) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded to 16. The
    // padding stays zero.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // A 14-byte BMP file header followed by a 40-byte info header; compression (offset 30) stays
    // zero, meaning uncompressed.
    const std::size_t bitsOffset = 14 + 40;
    std::vector<std::uint8_t> file(bitsOffset + rowBytes * static_cast<std::size_t>(height), 0);
    file[0] = 'B';
    file[1] = 'M';
    le::PutU32(file, 2, static_cast<std::uint32_t>(file.size()));
    le::PutU32(file, 10, static_cast<std::uint32_t>(bitsOffset));
    le::PutU32(file, 14, 40);
    le::PutI32(file, 18, width);
    le::PutI32(file, 22, height);  // positive: the bottom row is stored first
    le::PutU16(file, 26, 1);
    le::PutU16(file, 28, 24);
    le::PutU32(file, 34, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(height)));
    // `rgb` must hold width x height x 3 bytes; its size is not checked.
    for (int y = 0; y < height; ++y) {
        // Source row y lands at stored row height-1-y, so the top source row ends up last in the
        // file.
        std::uint8_t* row = file.data() + bitsOffset + rowBytes * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            row[x * 3] = p[2];  // stored blue, green, red
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
    }
    return file;
}

bool WriteLoggedDataSet(const std::string& headerPath, std::int64_t startOfLogging, int intervalSeconds,
                        const std::vector<std::int16_t>& series) {
    // The interval is split into seconds, minutes and hours bytes: 5400 gives {0, 30, 1}. Hours
    // above 255 do not fit in the byte.
    std::uint8_t interval[3] = {static_cast<std::uint8_t>(intervalSeconds % 60),
                                static_cast<std::uint8_t>(intervalSeconds / 60 % 60),
                                static_cast<std::uint8_t>(intervalSeconds / 3600)};
    LoggerTime start;
    CSiteIdCodec::SecondsToLoggerTime(startOfLogging, &start);
    std::uint8_t startBytes[LoggerTime::kSize];
    std::memcpy(startBytes, &start, sizeof startBytes);
    // The same code goes into the header record and becomes the tag of the series record, so both
    // files name one storage form.
    std::uint8_t storageCode = 4;  // 16-bit signed values
    std::vector<RecordRequest> header = {Node('A', 31, interval, sizeof interval),
                                         Node('B', 0, startBytes, sizeof startBytes),
                                         Node('A', 64, &storageCode, 1)};
    Chain(header);
    CRecordFile file;
    // WriteRecordList signals success with 1; the data file is written only after the header
    // succeeds.
    if (file.WriteRecordList(headerPath.c_str(), header.data(), 0) != 1) return false;

    std::vector<std::uint8_t> bytes(series.size() * 2);
    // Each value is stored as two little-endian bytes.
    for (std::size_t i = 0; i < series.size(); ++i) le::PutI16(bytes, i * 2, series[i]);
    std::vector<RecordRequest> data = {
        Node(CRecordFile::kSeriesType, storageCode, bytes.data(), bytes.size())};
    std::string dataPath = headerPath;
    // The data path is the header path with its last character replaced by 'D'. The header path
    // must not be empty, and one that already ends in 'D' would be overwritten by the data.
    dataPath.back() = 'D';
    return file.WriteRecordList(dataPath.c_str(), data.data(), 0) == 1;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // trunc replaces an existing file; closing before the check makes a failed flush count as
    // failure.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
    // An empty text makes an empty file, as for the store's ".upd" marker.
    return WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace demo
