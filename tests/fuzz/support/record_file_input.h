// For fuzz targets that read a tagged record file: the first input byte chooses the form. When
// odd, the remaining bytes are wrapped as the records of a well-formed file (identity record,
// stored length and checksum set), so that the fuzzer reaches the record readers behind the
// file's check; when even, the remaining bytes are the file as they stand.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedfiles/record_file.h"

namespace vt_fuzz {

inline std::vector<std::uint8_t> RecordFileInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    if ((data[0] & 1) == 0) return std::vector<std::uint8_t>(data + 1, data + size);
    std::vector<std::uint8_t> file(CRecordFile::kNewFileSize, 0);
    file[CRecordFile::kFirstRecordOffset] = CRecordFile::kIdentityType;
    file[CRecordFile::kFirstRecordOffset + 2] =
        static_cast<std::uint8_t>(8 + CRecordFile::kIdentityText.size());
    std::copy(CRecordFile::kIdentityText.begin(), CRecordFile::kIdentityText.end(),
              file.begin() + CRecordFile::kIdentityOffset);
    file.insert(file.end(), data + 1, data + size);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(CRecordFile::kStoredLengthOffset, static_cast<std::uint32_t>(file.size()));
    put32(0, CRecordFile::ChecksumImage(file));
    return file;
}

}  // namespace vt_fuzz
