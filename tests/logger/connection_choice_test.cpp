#include "logger/connection_choice.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Pair {
    int connectionType;
    int dialMode;
};

TEST(ConnectionChoice, DecodeEveryListCode) {
    struct Case {
        int code;
        Pair pair;
    };
    const Case cases[] = {
        {1, {0, 0}}, {2, {2, 0}}, {3, {0, 1}}, {4, {0, 2}},  {5, {3, 0}},  {6, {4, 0}},   {7, {5, 0}},
        {8, {6, 0}}, {9, {7, 0}}, {0, {1, 0}}, {10, {1, 0}}, {-1, {1, 0}}, {255, {1, 0}},
    };
    for (const Case& c : cases) {
        std::uint8_t type = 99, dial = 99;
        DecodeConnectionChoice(c.code, &type, &dial);
        EXPECT_EQ(type, c.pair.connectionType) << "code " << c.code;
        EXPECT_EQ(dial, c.pair.dialMode) << "code " << c.code;
    }
}

TEST(ConnectionChoice, EncodeIgnoresTheDialModeButForType0) {
    struct Case {
        Pair pair;
        int code;
    };
    const Case cases[] = {
        {{0, 0}, 1}, {{0, 1}, 3}, {{0, 2}, 4}, {{0, 3}, 1},   {{0, 255}, 1}, {{2, 0}, 2},
        {{2, 1}, 2}, {{3, 2}, 5}, {{4, 0}, 6}, {{5, 1}, 7},   {{6, 0}, 8},   {{7, 9}, 9},
        {{1, 0}, 0}, {{1, 1}, 0}, {{8, 0}, 0}, {{255, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeConnectionChoice(c.pair.connectionType, c.pair.dialMode), c.code)
            << "type " << c.pair.connectionType << " dial mode " << c.pair.dialMode;
}

TEST(ConnectionChoice, EveryListCodeSurvivesARoundTrip) {
    for (int code = 1; code <= 9; ++code) {
        std::uint8_t type = 0, dial = 0;
        DecodeConnectionChoice(code, &type, &dial);
        EXPECT_EQ(EncodeConnectionChoice(type, dial), code);
    }
}

}  // namespace
