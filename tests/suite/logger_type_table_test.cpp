#include "suite/logger_type_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(LoggerTypeTable, FindsRowsAndFallsBackToTheUnidentifiedRow) {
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
    EXPECT_EQ(&GetLoggerTypeRow(68), &GetLoggerTypeRow(0));
    EXPECT_EQ(&GetLoggerTypeRow(-1), &GetLoggerTypeRow(0));

    std::set<int> codes;
    for (int r = 0; r < kLoggerTypeRowCount; ++r) codes.insert(GetLoggerTypeRow(r).typeCode);
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kLoggerTypeRowCount))
        << "every row has its own type code";
}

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
        {"row 46 highest default over direct", 55, 0, 0, 0, 0, 0x02},
        {"row 46 direct at code 4 not allowed", 55, 0, 0, 4, 4, 0x02},
    };
    for (const Case& c : cases) {
        std::uint16_t kind = 0xFFFF;
        EXPECT_EQ(SelectAllowedBaudCode(c.given, &kind, c.type, c.connection, c.dialMode), c.expected)
            << c.legend;
        EXPECT_EQ(kind, c.kind) << c.legend;
    }
    EXPECT_EQ(SelectAllowedBaudCode(-1, nullptr, 49, 2, 0), 3);
}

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
