// Identification without the line: the candidates of each link and the type rules.
#include "link/logger_identification.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Block(std::initializer_list<std::pair<std::size_t, std::uint8_t>> set, std::size_t size = 7928) {
    Bytes b(size, 0);
    for (auto [at, v] : set) b[at] = v;
    return b;
}

std::vector<std::pair<int, int>> List(std::span<const ProbeCandidate> c) {
    std::vector<std::pair<int, int>> out;
    for (const ProbeCandidate& p : c) out.push_back({p.type, p.baud});
    return out;
}

TEST(LoggerIdentification, CandidatesByLink) {
    using L = std::vector<std::pair<int, int>>;
    EXPECT_EQ(List(ProbeCandidates(1, false, 9600)),
              (L{{56, 19200}, {14, 19200}, {1, 9600}, {3, 9600}, {1, 19200}, {1, 1200}, {71, 115200}}));
    EXPECT_EQ(List(ProbeCandidates(1, true, 9600)),
              (L{{66, 9600}, {14, 9600}, {14, 19200}, {49, 9600}, {53, 9600}}));
    EXPECT_EQ(List(ProbeCandidates(0, false, 9600)), (L{{56, 0}}));
    EXPECT_EQ(List(ProbeCandidates(17, false, 9600)), (L{{56, 0}}));
    EXPECT_EQ(List(ProbeCandidates(0, false, 2400)), (L{{56, 0}, {1, 0}, {3, 0}}));
    EXPECT_EQ(List(ProbeCandidates(8, false, 9600)), (L{{56, 0}, {1, 0}}));
    EXPECT_TRUE(ProbeCandidates(2, false, 9600).empty());
}

TEST(LoggerIdentification, TypeFromInfoBlock) {
    struct Case {
        const char* legend;
        Bytes block;
        std::optional<std::uint8_t> type;
    };
    const Case cases[] = {
        {"1", Block({{0, 1}}), 56},
        {"3 variant 3", Block({{0, 3}, {274, '3'}}), 65},
        {"4", Block({{0, 4}}), 67},
        {"5", Block({{0, 5}, {54, 0x37}}), 11},
        {"10", Block({{0, 10}, {54, 0x36}}), 66},
        {"9 variant 1", Block({{0, 9}, {274, '1'}, {55, 0x02}}), 56},
        {"9 variant 2", Block({{0, 9}, {274, '2'}}), 56},
        {"9 other", Block({{0, 9}, {274, '0'}}), 65},
        {"9 flag", Block({{0, 9}, {274, '0'}, {55, 0x02}}), 12},
        {"9 layout 23", Block({{0, 9}, {1, 23}, {274, '1'}}), 84},
        {"12", Block({{0, 12}}), 68},
        {"12 flag 2", Block({{0, 12}, {55, 0x04}}), 13},
        {"13", Block({{0, 13}}), 72},
        {"11 names none", Block({{0, 11}}), std::nullopt},
        {"short block", Block({{0, 13}}, 100), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TypeFromInfoBlock(c.block), c.type) << c.legend;
}

TEST(LoggerIdentification, RefinementsOfTheCandidates) {
    EXPECT_EQ(TypeFromEarlyBlock(Block({{64, 0x00}, {65, 0x10}, {71, 0x40}}, 74)), 4);
    EXPECT_EQ(TypeFromEarlyBlock(Block({{64, 0x00}, {65, 0x10}, {71, 0xBF}}, 74)), 5);
    EXPECT_EQ(TypeFromEarlyBlock(Block({{64, 0x01}, {65, 0x10}}, 74)), std::nullopt);
    EXPECT_EQ(TypeFromEarlyBlock(Block({{64, 0x00}, {65, 0x10}}, 73)), std::nullopt);

    EXPECT_EQ(TypeFromMemoryIdentity(Bytes{0x8A, 0x05, 0, 2, 1, 0}), 14);
    EXPECT_EQ(TypeFromMemoryIdentity(Bytes{0x8A, 0x06, 0, 2, 1, 0}), 15);
    EXPECT_EQ(TypeFromMemoryIdentity(Bytes{0x8A, 0x07, 0, 2, 1, 0}), std::nullopt);
    EXPECT_EQ(TypeFromMemoryIdentity(Bytes{0x8B, 0x06, 0, 2, 1, 0}), std::nullopt);
    EXPECT_EQ(TypeFromMemoryIdentity(Bytes{0x8A, 0x06}), std::nullopt);

    EXPECT_EQ(TypeFromShortBlock(Block({{0, 9}, {200, '3'}}, 384)), 10);
    EXPECT_EQ(TypeFromShortBlock(Block({{0, 1}, {200, '3'}}, 384)), 62);
    EXPECT_EQ(TypeFromShortBlock(Block({{0, 1}, {200, '1'}}, 384)), 61);
}

}  // namespace
