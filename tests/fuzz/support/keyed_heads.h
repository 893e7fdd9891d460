// The heads of a keyed record file as a reader walks them, for the fuzz targets whose writers
// write such a file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vt_fuzz {

// The bytes of the records whose heads and data the file holds whole, walked from its start: the
// file's length when no record is cut short by its end.
inline std::size_t KeyedWholeLength(const std::uint8_t* file, std::size_t size) {
    std::uint64_t pos = 0;
    while (pos + 6 <= size) {
        const std::uint64_t length = std::uint64_t{file[pos + 2]} | std::uint64_t{file[pos + 3]} << 8 |
                                     std::uint64_t{file[pos + 4]} << 16 | std::uint64_t{file[pos + 5]} << 24;
        if (pos + 6 + length > size) break;
        pos += 6 + length;
    }
    return static_cast<std::size_t>(pos);
}

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when a keyed file written over `before` holds the whole records of `before` (a record cut
// short by its end taken away) and at most one record more, and its heads walk to its end.
inline bool WrittenWhole(const std::uint8_t* before, std::size_t size, const std::string& path,
                         std::size_t recordLength) {
    const std::vector<std::uint8_t> after = ReadAll(path);
    const std::size_t whole = KeyedWholeLength(before, size);
    return KeyedWholeLength(after.data(), after.size()) == after.size() && after.size() >= whole &&
           after.size() <= whole + 6 + recordLength;
}

}  // namespace vt_fuzz
