// Writes word files and "default.lan" records for tests, from their documented layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace vt_test {

struct WordRecord {
    std::string key;
    std::string text;
    int keyCheckDelta = 0;   // added to the key's check byte to spoil it
    int textCheckDelta = 0;  // added to the text's check byte to spoil it
};

inline void PutLe16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

inline int SignedSum(const std::vector<std::uint8_t>& b, std::size_t n) {
    int s = 0;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<std::int8_t>(b[i]);
    return s & 0xFFFF;
}

inline std::uint8_t CheckByte(const std::string& s) {
    unsigned sum = 0;
    for (unsigned char c : s) sum += c;
    return static_cast<std::uint8_t>(sum);
}

// The 302-byte header; `filler` goes into the uninterpreted bytes 24..299.
inline std::vector<std::uint8_t> WordFileHeader(int sumDelta = 0, std::uint8_t filler = 0) {
    std::vector<std::uint8_t> b(302, filler);
    std::memcpy(b.data(), "Tolvex Binary Word File", 24);  // with its NUL
    PutLe16(b, 300, SignedSum(b, 300) + sumDelta);
    return b;
}

inline void AppendRecord(std::vector<std::uint8_t>& b, const WordRecord& r) {
    std::size_t at = b.size();
    b.resize(at + 8, 0);
    PutLe16(b, at, static_cast<int>(r.key.size()));
    b[at + 2] = static_cast<std::uint8_t>(CheckByte(r.key) + r.keyCheckDelta);
    PutLe16(b, at + 4, static_cast<int>(r.text.size()));
    b[at + 6] = static_cast<std::uint8_t>(CheckByte(r.text) + r.textCheckDelta);
    b.insert(b.end(), r.key.begin(), r.key.end());
    b.insert(b.end(), r.text.begin(), r.text.end());
}

inline std::vector<std::uint8_t> WordFile(const std::vector<WordRecord>& records, int headerSumDelta = 0) {
    std::vector<std::uint8_t> b = WordFileHeader(headerSumDelta);
    for (const WordRecord& r : records) AppendRecord(b, r);
    return b;
}

// A word file whose record n holds `prefix` followed by n, for `count` records.
inline std::vector<std::uint8_t> NumberedWordFile(const std::string& prefix, int count) {
    std::vector<WordRecord> records;
    for (int n = 0; n < count; ++n) records.push_back({"k", prefix + std::to_string(n)});
    return WordFile(records);
}

// A "default.lan" record of 206 bytes (or `size` bytes, cut or padded).
inline std::vector<std::uint8_t> LanguageRecord(const std::string& name, const std::string& ext,
                                                int sumDelta = 0, std::size_t size = 206) {
    std::vector<std::uint8_t> b(206, 0);
    std::memcpy(b.data() + 100, name.data(), std::min<std::size_t>(name.size(), 100));
    std::memcpy(b.data() + 200, ext.data(), std::min<std::size_t>(ext.size(), 4));
    PutLe16(b, 204, SignedSum(b, 204) + sumDelta);
    b.resize(size, 0);
    return b;
}

// Sizes `table` to `count` words, all empty: loads a list that no folder holds.
inline void SizeEmptyTable(CWordTable& table, int count) {
    table.SetProgramFolder("");
    const WordListEntry lists[] = {{"no-such-list", 0, count}};
    ScratchFolder empty(true);
    table.LoadWordFiles(lists);
}

// Sizes `table` to `count` words where word n reads "word n", so a test sees which word a
// control or message was given.
inline void NumberedWordTable(CWordTable& table, int count) {
    SizeEmptyTable(table, count);
    for (int n = 1; n < count; ++n) {
        const std::string text = "word " + std::to_string(n);
        table.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    }
}

}  // namespace vt_test
