/*
 * Loads the office names table from its record file in the data folder into a heap-held 6000-byte
 * table, and hands out each entry's two texts as views into that table.
 */
#include "suite/office_names.h"

#include "platform/le_bytes.h"
#include "platform/path.h"

COfficeNames::COfficeNames(const char* folder)
    : table_(std::make_unique<std::array<std::uint8_t, kTableSize>>()), folder_(folder ? folder : "") {
    Load();
}

COfficeNames::~COfficeNames() = default;

void COfficeNames::Load() {
    // The whole table is cleared, so that a shorter record leaves no text of a former load.
    table_->fill(0);
    std::string name = vt::path::Join(folder_, kFileName);
    // Uses the actual name of a file that matches in a different case, so the lookup works on
    // case-sensitive file systems.
    if (std::string found = vt::path::FindCaseInsensitive(name); !found.empty()) name = found;
    RecordRequest request;
    request.type = kRecordType;
    request.tag = kRecordTag;
    request.data = table_->data();
    request.elementSize = static_cast<std::int32_t>(kEntrySize);
    request.elementCount = kEntryCount;
    // A failed read may have filled part of the table, so the table is cleared again.
    if (ReadRecords(name.c_str(), &request) != 0) table_->fill(0);
}

std::string_view COfficeNames::TextAt(int entry, std::size_t offset, std::size_t field) const {
    if (entry < 0 || entry >= kEntryCount) return {};
    // Views point into the table, so they hold only until the next Load.
    return vt::le::Text(*table_, static_cast<std::size_t>(entry) * kEntrySize + offset, field);
}

std::string_view COfficeNames::FirstText(int entry) const {
    return TextAt(entry, kFirstTextOffset, kSecondTextOffset - kFirstTextOffset);
}

std::string_view COfficeNames::SecondText(int entry) const {
    return TextAt(entry, kSecondTextOffset, kEntrySize - kSecondTextOffset);
}
