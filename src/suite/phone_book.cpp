/*
 * Reads the phone book's two tagged records with one chained CRecordFile request into zeroed flat
 * buffers, then splits them into the 200 rows held on the heap. The accessors return each field up
 * to its first NUL or the field's end, so a field that fills its bytes stays in bounds.
 */
#include "suite/phone_book.h"

#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"

namespace {

std::string_view FieldText(const char* field, std::size_t size) {
    return {field, strnlen(field, size)};
}

}  // namespace

CPhoneBook::CPhoneBook(const char* dataFolder)
    : rows_(std::make_unique<std::array<PhoneBookEntry, kEntryCount>>()),
      folder_(dataFolder ? dataFolder : "") {
    Load();
}

CPhoneBook::~CPhoneBook() = default;

void CPhoneBook::Load() {
    // Both buffers start zeroed: a record shorter than its buffer leaves the rest empty.
    std::vector<std::uint8_t> entries(kEntrySize * kEntryCount, 0);
    std::vector<std::uint8_t> texts(kSecondTextSize * kEntryCount, 0);
    RecordRequest second{kRecordType, 1, texts.data(), static_cast<std::int32_t>(kSecondTextSize),
                         kEntryCount, 0, nullptr};
    // The tag-0 request points at the tag-1 request, so one ReadRecords call fills both buffers:
    // 200 slots of 90 bytes and 200 of 60 bytes.
    RecordRequest first{kRecordType, 0, entries.data(), static_cast<std::int32_t>(kEntrySize),
                        kEntryCount, 0, &second};
    std::string name = vt::path::Join(folder_, kFileName);
    // A file whose name differs only in case is used in its place.
    if (std::string found = vt::path::FindCaseInsensitive(name); !found.empty()) name = found;
    CRecordFile file;
    // Any failure zeroes both buffers, so no half-read data reaches the rows.
    if (file.ReadRecords(name.c_str(), &first) != 0) {
        std::fill(entries.begin(), entries.end(), 0);
        std::fill(texts.begin(), texts.end(), 0);
    }
    for (std::size_t n = 0; n < kEntryCount; ++n) {
        PhoneBookEntry& row = (*rows_)[n];
        std::span<const std::uint8_t> entry(entries.data() + n * kEntrySize, kEntrySize);
        std::memcpy(row.name, entry.data(), sizeof row.name);
        // The value is a little-endian int16 at byte 28, read from the byte buffer without any
        // alignment need.
        row.value = vt::le::I16(entry, kValueOffset);
        std::memcpy(row.text, entry.data() + kTextOffset, sizeof row.text);
        std::memcpy(row.secondText, texts.data() + n * kSecondTextSize, sizeof row.secondText);
    }
}

std::string_view CPhoneBook::Name(int n) const {
    return FieldText(Entry(n).name, sizeof Entry(n).name);
}
std::string_view CPhoneBook::Text(int n) const {
    return FieldText(Entry(n).text, sizeof Entry(n).text);
}
std::string_view CPhoneBook::SecondText(int n) const {
    return FieldText(Entry(n).secondText, sizeof Entry(n).secondText);
}
