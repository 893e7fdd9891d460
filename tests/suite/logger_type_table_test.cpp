/*
 * Checks the logger model table against a text copy of the suite's values, row lookup by type code
 * with row 0 as the fallback, SelectAllowedBaudCode, conversion between baud codes and rates,
 * NeedsLoggerProbe and GetLoggerTypeImage. The table test parses each text row and compares every
 * field of GetLoggerTypeRow for that row.
 */
#include "suite/logger_type_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

// The suite's table of logger models, row by row, as the suite's other programs hold it:
// row, type code, name word, channels, family, offered kinds, then the allowed and the default
// kinds for baud codes 0 to 9, masks in hexadecimal.
constexpr const char* kSuiteLoggerTypes = R"(
| 0 | 255 | 722 | 2 | 24 | 3F | 0 0 0 4 3B 0 0 0 0 0 | 0 0 0 4 3B 0 0 0 0 0 |
| 1 | 49 | 15 | 2 | 0 | 27 | 21 21 23 25 21 21 21 21 21 21 | 0 0 2 4 21 0 0 0 0 0 |
| 2 | 53 | 38 | 1 | 0 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 3 | 66 | 671 | 2 | 0 | 27 | 21 21 23 25 21 21 21 21 21 21 | 0 0 2 4 21 0 0 0 0 0 |
| 4 | 11 | 751 | 1 | 0 | 27 | 21 21 23 25 21 21 21 21 21 21 | 0 0 2 4 21 0 0 0 0 0 |
| 5 | 73 | 779 | 2 | 30 | 100 | 0 0 0 0 0 0 0 0 100 0 | 0 0 0 0 0 0 0 0 100 0 |
| 6 | 8 | 16 | 1 | 1 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 7 | 7 | 17 | 1 | 1 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 8 | 9 | 18 | 1 | 1 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 9 | 4 | 19 | 1 | 2 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 21 0 0 0 0 0 0 0 0 |
| 10 | 5 | 20 | 1 | 2 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 21 0 0 0 0 0 0 0 0 |
| 11 | 6 | 21 | 1 | 2 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 21 0 0 0 0 0 0 0 0 |
| 12 | 1 | 22 | 2 | 3 | 2F | 2B 29 2B 2D 2B 29 21 21 21 21 | 2 0 0 4 29 0 0 0 0 0 |
| 13 | 2 | 23 | 2 | 3 | 27 | 23 21 23 25 23 21 21 21 21 21 | 2 0 0 25 0 0 0 0 0 0 |
| 14 | 48 | 24 | 1 | 3 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 15 | 57 | 41 | 2 | 3 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 16 | 51 | 25 | 2 | 4 | 23 | 23 23 23 23 23 23 21 21 21 21 | 0 0 0 0 23 0 0 0 0 0 |
| 17 | 52 | 26 | 2 | 4 | 23 | 21 21 21 21 23 21 21 21 21 21 | 0 0 0 0 23 0 0 0 0 0 |
| 18 | 56 | 40 | 4 | 5 | 2F | 2B 2B 2B 2F 2B 2B 23 21 21 21 | 0 0 2 4 8 21 0 0 0 0 |
| 19 | 60 | 50 | 4 | 19 | 23 | 21 21 21 21 23 23 21 21 21 21 | 0 0 0 0 2 21 0 0 0 0 |
| 20 | 63 | 594 | 2 | 20 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 12 21 0 0 0 0 |
| 21 | 65 | 661 | 4 | 19 | 33 | 21 21 23 21 33 33 21 21 21 21 | 0 0 0 0 12 21 0 0 0 0 |
| 22 | 12 | 752 | 4 | 19 | B3 | A1 A1 A1 A1 B3 B3 A1 A1 A1 A1 | 0 0 0 0 12 A1 0 0 0 0 |
| 23 | 15 | 783 | 4 | 19 | B3 | A1 A1 A1 A1 B3 B3 A1 A1 A1 A1 | 0 0 0 0 12 A1 0 0 0 0 |
| 24 | 67 | 720 | 2 | 23 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 12 21 0 0 0 0 |
| 25 | 68 | 741 | 4 | 25 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 33 0 0 0 0 0 |
| 26 | 13 | 753 | 4 | 25 | B3 | A1 A1 A1 A1 B3 B3 A1 A1 A1 A1 | 0 0 0 0 B3 0 0 0 0 0 |
| 27 | 14 | 782 | 4 | 25 | B3 | A1 A1 A1 A1 B3 B3 A1 A1 A1 A1 | 0 0 0 0 B3 0 0 0 0 0 |
| 28 | 72 | 745 | 2 | 28 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 33 0 0 0 0 0 |
| 29 | 69 | 742 | 2 | 26 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 12 21 0 0 0 0 |
| 30 | 61 | 587 | 16 | 5 | 2F | 2B 2B 2B 2F 2B 2B 23 21 21 21 | 0 0 2 4 8 21 0 0 0 0 |
| 31 | 62 | 588 | 16 | 19 | 23 | 21 21 21 21 23 23 21 21 21 21 | 0 0 0 2 21 0 0 0 0 0 |
| 32 | 3 | 27 | 7 | 6 | 2F | 2B 29 2B 2D 2B 29 21 21 21 21 | 0 0 2 4 29 0 0 0 0 0 |
| 33 | 50 | 28 | 7 | 7 | 23 | 21 21 21 21 23 23 21 21 21 21 | 0 0 0 0 2 21 0 0 0 0 |
| 34 | 10 | 750 | 16 | 7 | 63 | 21 21 63 21 23 23 21 21 21 21 | 0 0 42 0 0 21 0 0 0 0 |
| 35 | 59 | 46 | 8 | 9 | 2F | 2B 2B 2B 2F 2B 2B 23 21 21 21 | 0 0 2 4 8 21 0 0 0 0 |
| 36 | 71 | 743 | 1 | 5 | 1 | 0 0 0 0 1 0 1 0 1 0 | 0 0 0 0 0 0 1 0 1 0 |
| 37 | 70 | 744 | 8 | 27 | 10 | 0 0 0 0 10 0 0 0 0 0 | 0 0 0 0 10 0 0 0 0 0 |
| 38 | 58 | 45 | 8 | 8 | 2B | 2B 2B 2B 2B 2B 2B 23 21 21 21 | 0 0 2 0 8 21 0 0 0 0 |
| 39 | 77 | 43 | 2 | 11 | 21 | 0 0 0 0 21 0 0 0 0 0 | 0 0 0 0 21 0 0 0 0 0 |
| 40 | 75 | 42 | 2 | 10 | 21 | 0 0 0 0 21 0 0 0 0 0 | 0 0 0 0 21 0 0 0 0 0 |
| 41 | 79 | 44 | 2 | 12 | 2F | 2B 2B 2B 2F 2B 2B 23 21 21 21 | 0 0 2 4 8 21 0 0 0 0 |
| 42 | 83 | 719 | 2 | 22 | 33 | 21 21 21 21 33 33 21 21 21 21 | 0 0 0 0 12 21 0 0 0 0 |
| 43 | 81 | 47 | 4 | 18 | 2F | 2B 2B 2B 2F 2B 2B 23 21 21 21 | 0 0 2 4 8 21 0 0 0 0 |
| 44 | 82 | 620 | 4 | 21 | 23 | 21 21 21 21 23 23 21 21 21 21 | 0 0 0 0 2 21 0 0 0 0 |
| 45 | 84 | 769 | 4 | 18 | B3 | A1 A1 A1 A1 B3 B3 A1 A1 A1 A1 | 0 0 0 0 12 A1 0 0 0 0 |
| 46 | 55 | 39 | 2 | 13 | 27 | 23 21 21 25 21 21 21 21 21 21 | 0 2 0 4 23 0 0 0 0 0 |
| 47 | 64 | 652 | 2 | 13 | 27 | 0 0 0 27 0 0 0 0 0 0 | 0 0 0 27 0 0 0 0 0 0 |
| 48 | 146 | 29 | 2 | 14 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 49 | 144 | 30 | 2 | 15 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 50 | 145 | 31 | 2 | 16 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 51 | 147 | 49 | 2 | 15 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 52 | 96 | 34 | 10 | 17 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 53 | 97 | 35 | 10 | 17 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 54 | 98 | 36 | 10 | 17 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 55 | 99 | 32 | 10 | 17 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 56 | 112 | 48 | 10 | 17 | 23 | 23 23 23 23 23 23 23 23 21 21 | 0 0 0 0 23 0 0 0 0 0 |
| 57 | 113 | 33 | 16 | 17 | 23 | 23 23 23 23 23 23 23 23 21 21 | 0 0 0 0 23 0 0 0 0 0 |
| 58 | 128 | 37 | 10 | 17 | 21 | 21 21 21 21 21 21 21 21 21 21 | 0 0 0 0 21 0 0 0 0 0 |
| 59 | 160 | 770 | 2 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 60 | 161 | 771 | 1 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 61 | 162 | 772 | 2 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 62 | 163 | 773 | 3 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 63 | 164 | 774 | 2 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 64 | 165 | 775 | 2 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 65 | 166 | 776 | 2 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 66 | 167 | 777 | 1 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
| 67 | 168 | 778 | 16 | 29 | 80 | 80 80 80 80 80 80 80 80 80 80 | 0 0 0 0 0 80 0 0 0 0 |
)";

TEST(LoggerTypeTable, EveryRowHoldsTheSuitesValues) {
    // The raw string begins with a newline, so the first line read is empty and is skipped.
    std::istringstream lines(kSuiteLoggerTypes);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        for (char& ch : line)
            if (ch == '|') ch = ' ';
        std::istringstream in(line);
        int row = -1, type = 0, nameWord = 0, channels = 0, family = 0;
        unsigned offered = 0;
        in >> row >> type >> nameWord >> channels >> family >> std::hex >> offered;
        std::array<unsigned, kBaudCodeCount> allowed{}, defaults{};
        for (unsigned& m : allowed) in >> m;
        for (unsigned& m : defaults) in >> m;
        // A row with too few fields sets failbit and stops the test at that row.
        ASSERT_FALSE(in.fail()) << line;
        // Rows must be numbered 0, 1, 2 and so on without gaps, so the text row number and the
        // table index agree.
        ASSERT_EQ(row, rows) << "rows in order";
        SCOPED_TRACE("row " + std::to_string(row));
        const LoggerTypeRow& r = GetLoggerTypeRow(row);
        EXPECT_EQ(r.typeCode, type);
        EXPECT_EQ(r.zero, 0);
        EXPECT_EQ(r.nameWord, nameWord);
        EXPECT_EQ(r.channels, channels);
        EXPECT_EQ(r.family, family);
        EXPECT_EQ(r.offeredKinds, offered);
        for (int code = 0; code < kBaudCodeCount; ++code) {
            EXPECT_EQ(r.allowedKinds[static_cast<std::size_t>(code)], allowed[static_cast<std::size_t>(code)])
                << "allowed at baud code " << code;
            EXPECT_EQ(r.defaultKinds[static_cast<std::size_t>(code)],
                      defaults[static_cast<std::size_t>(code)])
                << "default at baud code " << code;
        }
        ++rows;
    }
    // The text has rows 0 to 67, so the table must hold exactly 68 rows.
    EXPECT_EQ(rows, kLoggerTypeRowCount);
}

TEST(LoggerTypeTable, FindsRowsAndFallsBackToTheUnidentifiedRow) {
    // Type 200 is in no row, so the lookup must return row 0 itself, the same object, whose type
    // code is 255.
    const LoggerTypeRow& unknown = FindLoggerTypeRow(200);
    EXPECT_EQ(&unknown, &GetLoggerTypeRow(0));
    EXPECT_EQ(unknown.typeCode, 255);
    EXPECT_EQ(unknown.nameWord, 722);
    EXPECT_EQ(unknown.channels, 2);

    struct Case {
        std::uint8_t type;
        int row;
        std::uint16_t nameWord;
        std::uint8_t channels;
        std::uint8_t family;
    };
    const Case cases[] = {
        {49, 1, 15, 2, 0},    {73, 5, 779, 2, 30},  {61, 30, 587, 16, 5},
        {10, 34, 750, 16, 7}, {64, 47, 652, 2, 13}, {168, 67, 778, 16, 29},
    };
    for (const Case& c : cases) {
        const LoggerTypeRow& row = FindLoggerTypeRow(c.type);
        EXPECT_EQ(&row, &GetLoggerTypeRow(c.row)) << "type " << int(c.type);
        EXPECT_EQ(row.nameWord, c.nameWord);
        EXPECT_EQ(row.channels, c.channels);
        EXPECT_EQ(row.family, c.family);
    }
    // Out-of-range row indexes such as 68 and -1 fall back to row 0 as well.
    EXPECT_EQ(&GetLoggerTypeRow(68), &GetLoggerTypeRow(0));
    EXPECT_EQ(&GetLoggerTypeRow(-1), &GetLoggerTypeRow(0));

    // Distinct type codes make FindLoggerTypeRow unambiguous.
    std::set<int> codes;
    for (int r = 0; r < kLoggerTypeRowCount; ++r) codes.insert(GetLoggerTypeRow(r).typeCode);
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kLoggerTypeRowCount))
        << "every row has its own type code";
}

// The kind written out is one bit chosen by connection: 0x01 for types 1 and 8, 0x02 for 0, 0x04
// for 2, 0x80 for 6, and 0x08 for dialling over type 0. The given code is kept if its allowed mask
// has that bit; otherwise the highest code whose default mask has it is returned. For example,
// type 49 (row 1) over direct with code 5 has allowed mask 21, which lacks 0x02, so the only
// default with that bit, code 2, is returned.
TEST(SelectAllowedBaudCode, KeepsAllowedCodesElseTakesTheHighestDefault) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection;
        std::uint8_t dialMode;
        std::int8_t given;
        std::int8_t expected;
        std::uint16_t kind;
    };
    // Example: type 71 is row 36, whose default masks have bit 0x01 at codes 6 and 8; code 3 is
    // not allowed, so 8 is returned. Type 73 (row 5) has no default with that bit, so the given
    // code, even -1, comes back.
    const Case cases[] = {
        {"allowed code is kept", 49, 1, 0, 9, 9, 0x01},
        {"direct: only default with bit 1", 49, 0, 0, 5, 2, 0x02},
        {"none chosen, connection type 2", 49, 2, 0, -1, 3, 0x04},
        {"dialled over type 0", 1, 0, 1, 9, 4, 0x08},
        {"highest of two defaults wins", 71, 1, 0, 3, 8, 0x01},
        {"no default: given code unchanged", 73, 1, 0, 2, 2, 0x01},
        {"no default: negative stays negative", 73, 1, 0, -1, -1, 0x01},
        {"connection type 8 counts as cable", 73, 8, 0, 3, 3, 0x01},
        {"internet", 160, 6, 0, -1, 5, 0x80},
        {"code out of range is not allowed", 49, 1, 0, 12, 4, 0x01},
        {"unknown type uses row 0", 200, 2, 0, 7, 3, 0x04},
        // The two rows whose defaults are not all allowed: the default is offered, and the
        // same code given back is then replaced by the same default again.
        {"row 31 default code 3 over direct", 62, 0, 0, -1, 3, 0x02},
        {"row 31 code 3 not kept over direct", 62, 0, 0, 3, 3, 0x02},
        {"row 46 code 0 allowed over direct", 55, 0, 0, 0, 0, 0x02},
        {"row 46 none chosen: highest default, not allowed", 55, 0, 0, -1, 4, 0x02},
        {"row 46 direct at code 4 not allowed", 55, 0, 0, 4, 4, 0x02},
    };
    for (const Case& c : cases) {
        // The 0xFFFF start shows that the function writes the kind in every case.
        std::uint16_t kind = 0xFFFF;
        EXPECT_EQ(SelectAllowedBaudCode(c.given, &kind, c.type, c.connection, c.dialMode), c.expected)
            << c.legend;
        EXPECT_EQ(kind, c.kind) << c.legend;
    }
    // A null kind pointer is accepted and the code is still chosen.
    EXPECT_EQ(SelectAllowedBaudCode(-1, nullptr, 49, 2, 0), 3);
}

// Codes 0 to 9 map both ways. Codes outside that range give 300, and rates not in the list, such
// as 14400 or 0, give code 4 (9600).
TEST(BaudCodes, ConvertBothWays) {
    const std::int32_t rates[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
    for (int code = 0; code < kBaudCodeCount; ++code) {
        EXPECT_EQ(BaudCodeToRate(code), rates[code]);
        EXPECT_EQ(BaudRateToCode(rates[code]), code);
    }
    EXPECT_EQ(BaudCodeToRate(-1), 300);
    EXPECT_EQ(BaudCodeToRate(10), 300);
    EXPECT_EQ(BaudRateToCode(14400), 4);
    EXPECT_EQ(BaudRateToCode(0), 4);
}

TEST(LoggerTypeTable, ProbeAndImages) {
    // Exactly these nine type codes need a probe; every other value from 0 to 255 must return
    // false.
    for (int t = 0; t < 256; ++t) {
        bool expected =
            t == 12 || t == 13 || t == 14 || t == 15 || t == 56 || t == 60 || t == 65 || t == 68 || t == 255;
        EXPECT_EQ(NeedsLoggerProbe(static_cast<std::uint8_t>(t)), expected) << t;
    }
    struct Case {
        std::uint8_t type;
        int first;
        int second;
    };
    // Each case gives the image for flag true and for flag false. Types 73 and 160 give 23 and 105
    // even though their rows name different families (30 and 29).
    const Case cases[] = {
        {255, 67, 67},  // whatever the flag
        {200, 67, 67},  // unknown types take row 0, family 24
        {49, 5, 32},    {1, 0, 35},     {12, 69, 70},   {84, 76, 78},  {83, 107, 108},
        {69, 109, 110}, {70, 144, 145}, {160, 23, 105}, {73, 23, 105},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLoggerTypeImage(c.type, true), c.first) << int(c.type);
        EXPECT_EQ(GetLoggerTypeImage(c.type, false), c.second) << int(c.type);
    }
}

}  // namespace
