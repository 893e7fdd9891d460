// The channel codes of the memory loggers, their slot order and the site id layouts that
// loggers of types 3 and 50 use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "info_capture_files.h"
#include "logger/channel_code_table.h"
#include "logger/logger_info.h"

namespace infotest {
namespace {

constexpr std::size_t kPairs = 90;
constexpr std::size_t kCodes = 224;

struct Pair {
    std::uint8_t kind;
    std::uint8_t code;
};

Bytes SetupArea(const std::vector<Pair>& pairs, const std::vector<std::uint8_t>& codes) {
    Bytes sa(LoggerInfoImage::kSetupAreaSize, 0);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        sa[kPairs + 2 * i] = pairs[i].kind;
        sa[kPairs + 2 * i + 1] = pairs[i].code;
    }
    std::copy(codes.begin(), codes.end(), sa.begin() + kCodes);
    return sa;
}

TEST(ChannelCodeTable, RowsAgreeWithTheirKinds) {
    EXPECT_EQ(ChannelCodeTable.size(), 84u);
    // One row a code, in rising order.
    for (std::size_t i = 1; i < ChannelCodeTable.size(); ++i)
        EXPECT_LT(ChannelCodeTable[i - 1].code, ChannelCodeTable[i].code);
    // Counting channels (type 1) have kind 1, the type-5 channels kind 2, all others kind 0.
    for (const ChannelCodeRow& r : ChannelCodeTable) {
        const int expectedKind = r.typeByte == 1 ? 1 : r.typeByte == 5 ? 2 : 0;
        EXPECT_EQ(r.kind, expectedKind) << r.code;
        EXPECT_EQ(r.zero, 0) << r.code;
    }
    for (const std::uint32_t absent : {8u, 28u, 29u, 48u, 49u, 89u, 0xFFFFFFFFu})
        EXPECT_EQ(FindChannelCode(absent), nullptr);
    struct Known {
        std::uint32_t code;
        std::uint8_t kind, typeByte;
        std::uint32_t valueSlot;
    };
    for (const Known& k : {Known{0, 0, 0, 0}, Known{4, 0, 6, 3}, Known{5, 2, 5, 0}, Known{12, 1, 1, 3},
                           Known{16, 1, 1, 2}, Known{27, 0, 6, 7}, Known{65, 0, 6, 15}, Known{67, 1, 1, 5},
                           Known{71, 2, 5, 2}, Known{84, 0, 2, 1}, Known{86, 2, 5, 4}, Known{88, 0, 6, 2}}) {
        const ChannelCodeRow* row = FindChannelCode(k.code);
        ASSERT_NE(row, nullptr) << k.code;
        EXPECT_EQ(row->kind, k.kind) << k.code;
        EXPECT_EQ(row->typeByte, k.typeByte) << k.code;
        EXPECT_EQ(row->valueSlot, k.valueSlot) << k.code;
    }
}

TEST(ChannelSlotOrder, PairedCodesKeepTheirSlotsTheRestFillTheGaps) {
    struct Case {
        const char* legend;
        std::vector<Pair> pairs;
        std::vector<std::uint8_t> codes;
        std::array<std::uint8_t, 8> order;
    };
    const std::vector<Case> cases = {
        {"no pairs: the listed codes in order", {}, {9, 1, 0, 5}, {9, 1, 5, 0, 0, 0, 0, 0}},
        {"pair kinds 1 and 4 up keep their slot; 0, 2 and 3 do not",
         {{1, 5}, {2, 9}, {4, 1}, {255, 5}, {3, 10}, {0, 11}},
         {9, 5, 1, 10},
         {5, 9, 1, 10, 0, 0, 0, 0}},
        {"a code paired twice keeps its first slot only",
         {{1, 12}, {1, 12}, {1, 13}},
         {12, 13, 66},
         {12, 66, 13, 0, 0, 0, 0, 0}},
        {"only the first eight listed codes fill gaps",
         {},
         {0, 0, 0, 0, 0, 0, 0, 0, 9, 10},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"every slot paired",
         {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 9}, {1, 10}, {1, 11}, {1, 12}},
         {70, 71},
         {1, 2, 3, 4, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CLoggerInfo info;
        info.BuildChannelSlotOrder(SetupArea(c.pairs, c.codes));
        EXPECT_EQ(info.SlotOrder(), c.order);
    }
}

TEST(ChannelSlotOrder, FindChannelSlotGivesPositionAndValueSlot) {
    CLoggerInfo info;
    // Slots: 11 (paired, not listed), 10, 5, then empty; code 12 is listed at the 32nd place only.
    std::vector<std::uint8_t> codes = {10, 5};
    codes.resize(32, 0);
    codes[31] = 12;
    const Bytes sa = SetupArea({{1, 11}}, codes);
    info.BuildChannelSlotOrder(sa);
    struct Case {
        const char* legend;
        std::uint32_t code;
        int slot;
        std::uint32_t valueSlot;
    };
    const std::vector<Case> cases = {
        {"listed code with a row", 10, 1, 1},
        {"in the slot order but not listed", 11, 0, 0},
        {"listed at the last place, not in a slot", 12, -1, 3},
        {"code 0 finds the first empty slot", 0, 3, 0},
        {"code without a row", 8, -1, 0},
        {"a code wider than a byte", 0x10A, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::uint32_t value = 99;
        EXPECT_EQ(info.FindChannelSlot(sa, c.code, &value), c.slot);
        EXPECT_EQ(value, c.valueSlot);
    }
    // A setup area too short for the code list gives value slot 0 and builds an empty order.
    std::uint32_t value = 99;
    EXPECT_EQ(info.FindChannelSlot(std::span(sa).first(100), 10, &value), 1);
    EXPECT_EQ(value, 0u);
    info.BuildChannelSlotOrder(std::span(sa).first(100));
    EXPECT_EQ(info.SlotOrder(), (std::array<std::uint8_t, 8>{}));
}

TEST(ResolveSiteId, FirstLayoutThatNamesAKnownSite) {
    using Site = std::pair<std::string, std::string>;
    struct Case {
        const char* legend;
        int zoneLength, locationLength;
        int mode;
        std::set<Site> known;
        Site answer;
    };
    // "_ab1c.23" normalises to "_AB1C_23": A = _AB1/C_2, B = AB1C/_23, C = __C_/_23.
    const Site a{"_AB1", "C_2"}, b{"AB1C", "_23"}, c{"__C_", "_23"};
    const std::vector<Case> cases = {
        {"nothing known", 4, 3, 0, {}, a},
        {"A known", 4, 3, 0, {a, b, c}, a},
        {"B known, mode 0", 4, 3, 0, {b, c}, b},
        {"B known, mode 1", 4, 3, 1, {b}, b},
        {"B known, mode 2", 4, 3, 2, {b}, a},
        {"C known, mode 0", 4, 3, 0, {c}, c},
        {"C known, mode 1", 4, 3, 1, {c}, a},
        {"other lengths: B is A, C pads each id", 3, 4, 0, {{"_C_", "__23"}}, {"_C_", "__23"}},
        {"other lengths, nothing known", 3, 4, 0, {}, {"_AB", "1C_2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        CSiteIdCodec codec;
        codec.SetIdLengths(k.zoneLength, k.locationLength);
        char id[8];
        std::memcpy(id, "_ab1c.23", 8);
        char zone[9] = {}, location[9] = {};
        std::vector<Site> asked;
        codec.ResolveSiteId(id, zone, location, k.mode, [&](std::string& z, std::string& l) {
            asked.emplace_back(z, l);
            return k.known.count({z, l}) != 0;
        });
        EXPECT_EQ(std::string(id, 8), "_AB1C_23");
        EXPECT_EQ(Site(zone, location), k.answer);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), (Site{std::string("_AB1C_23").substr(0, k.zoneLength),
                                       std::string("_AB1C_23").substr(k.zoneLength, k.locationLength)}));
    }
}

}  // namespace
}  // namespace infotest
