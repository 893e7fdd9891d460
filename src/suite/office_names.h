// The suite's office names ("officena.mes" in the data folder): 100 entries of 60 bytes, each
// with a short text at byte 0 and a longer one at byte 10. Read only; other programs write it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "sharedfiles/record_file.h"

class COfficeNames : public CRecordFile {
public:
    static constexpr const char* kFileName = "officena.mes";
    static constexpr std::uint8_t kRecordType = 65;  // 'A'
    static constexpr std::uint8_t kRecordTag = 0;
    static constexpr int kEntryCount = 100;
    static constexpr std::size_t kEntrySize = 60;
    static constexpr std::size_t kTableSize = kEntryCount * kEntrySize;
    static constexpr std::size_t kFirstTextOffset = 0;
    static constexpr std::size_t kSecondTextOffset = 10;
    static_assert(kTableSize == 6000);

    // Keeps a copy of the folder (the configuration's data folder) and loads the file.
    explicit COfficeNames(const char* folder);
    ~COfficeNames() override;
    COfficeNames(const COfficeNames&) = delete;
    COfficeNames& operator=(const COfficeNames&) = delete;

    // Clears the texts, then reads the first record (65, 0) whose data fit the table. A
    // missing or damaged file leaves every entry empty; nothing is reported.
    void Load();

    // The entry's texts, each cut at the end of its field. Empty for other entry numbers.
    std::string_view FirstText(int entry) const;
    std::string_view SecondText(int entry) const;

    std::span<const std::uint8_t> Table() const { return *table_; }
    const std::string& Folder() const { return folder_; }

private:
    std::string_view TextAt(int entry, std::size_t offset, std::size_t field) const;

    std::unique_ptr<std::array<std::uint8_t, kTableSize>> table_;
    std::string folder_;
};
