// The suite's phone book ("cvphoneb.ook" in the data folder): 200 rows of a name, a value and
// two number texts, from two records of the file. Read only; other programs write it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct PhoneBookEntry {
    char name[28];
    std::int16_t value;
    char text[60];        // the first number text, from the tag-0 record
    char secondText[60];  // from the tag-1 record
};
static_assert(sizeof(PhoneBookEntry) == 150);

class CPhoneBook {
public:
    static constexpr const char* kFileName = "cvphoneb.ook";
    static constexpr std::uint8_t kRecordType = 84;  // 'T'
    static constexpr int kEntryCount = 200;
    // Tag 0: 200 entries of a 28-byte name, an int16 value and a 60-byte text.
    static constexpr std::size_t kEntrySize = 90;
    static constexpr std::size_t kValueOffset = 28;
    static constexpr std::size_t kTextOffset = 30;
    // Tag 1: 200 texts of 60 bytes.
    static constexpr std::size_t kSecondTextSize = 60;
    static_assert(kEntrySize * kEntryCount == 18000 && kSecondTextSize * kEntryCount == 12000);

    // Loads the phone book from `dataFolder` (the configuration's data folder).
    explicit CPhoneBook(const char* dataFolder);
    virtual ~CPhoneBook();
    CPhoneBook(const CPhoneBook&) = delete;
    CPhoneBook& operator=(const CPhoneBook&) = delete;

    // A missing, short or damaged file leaves every text empty.
    void Load();

    // Row n (0..199); the texts are cut at the end of their fields.
    const PhoneBookEntry& Entry(int n) const { return (*rows_)[static_cast<std::size_t>(n)]; }
    std::string_view Name(int n) const;
    std::string_view Text(int n) const;
    std::string_view SecondText(int n) const;

private:
    std::unique_ptr<std::array<PhoneBookEntry, kEntryCount>> rows_;
    std::string folder_;
};
