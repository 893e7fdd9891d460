#include <gtest/gtest.h>

#include <cstring>

#include "sharedfiles/record_file.h"
#include "suite/record_fixtures.h"

using rectest::Bytes;
using rectest::TaggedImage;

namespace {

class RecordSeriesTest : public rectest::FolderTest {
protected:
    CRecordFile rf_;

    // Part `n` of the series file X0012nnn.01H.
    std::string Part(int n) const { return CRecordFile::PartName(dir_ / "X0012001.01H", n); }
    void PutPart(int n, const TaggedImage& image) { vt_test::WriteFile(Part(n), image.Finish()); }
};

constexpr std::uint8_t kSeries = 7;      // one record per part
constexpr std::uint8_t kContinued = 81;  // every record in the first part

TEST_F(RecordSeriesTest, SingleRecordTagIsReadAcrossPartsWithAFillRun) {
    PutPart(1, TaggedImage().Record(34, kSeries, {0x11, 0x11, 0x22, 0x22}).Record(34, kSeries, {0x99, 0x99}));
    PutPart(2, TaggedImage().Record(34, 9, {0x55, 0x55}).FillRun(kSeries, 3));
    PutPart(3, TaggedImage().Record(34, kSeries, {0x33, 0x33}));

    // Sizes: data records count bytes, fill runs elements. Part 1's second record counts too,
    // although a read takes only the first record of each part.
    std::int32_t total = -1;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 4 + 2 + 3 + 2);

    std::uint8_t out[14];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kSeries, out, 2, 6, 0xAB), 1);
    const std::uint8_t expected[14] = {0x11, 0x11, 0x22, 0x22, 0xAB, 0xAB, 0xAB,
                                       0xAB, 0xAB, 0xAB, 0x33, 0x33, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

TEST_F(RecordSeriesTest, ReadSeriesStopsAtAMissingPartWhileElementsAreStillWanted) {
    PutPart(1, TaggedImage().Record(34, kSeries, {1, 1}));
    PutPart(2, TaggedImage().Record(34, kSeries, {2, 2}));
    std::uint8_t out[8] = {};
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kSeries, out, 2, 4, 0), 0);
    const std::uint8_t expected[8] = {1, 1, 2, 2, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

TEST_F(RecordSeriesTest, FillRunOfAContinuedTagIsFollowedDirectlyByTheNextRecord) {
    Bytes data(6);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
    PutPart(1, TaggedImage()
                   .Record(34, kContinued, {0x10, 0x20})
                   .FillRun(kContinued, 100)
                   .FillRun(kSeries, 50)  // another series' run
                   .Record(34, kContinued, data));
    PutPart(2, TaggedImage().Record(34, kContinued, {0x77, 0x77}));  // not read for this tag
    // Room for one element more than part 1 holds: the read still ends with part 1.
    std::vector<std::uint8_t> out(2 * 105, 0);
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out.data(), 2, 105, 0xFF), 0);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[1], 0x20);
    for (std::size_t i = 2; i < 202; ++i) ASSERT_EQ(out[i], 0xFF) << i;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + 202));
    EXPECT_EQ(out[208], 0);
    EXPECT_EQ(out[209], 0);
}

TEST_F(RecordSeriesTest, RecordsThatDoNotFitTheRoomLeftEndTheRead) {
    PutPart(1, TaggedImage().Record(34, kContinued, {1, 1, 2, 2}).Record(34, kContinued, {3, 3, 4, 4}));
    std::uint8_t out[7] = {};
    out[6] = 0x5A;  // a guard byte after the 6 bytes the array offers
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out, 2, 3, 0), 0);
    const std::uint8_t expected[7] = {1, 1, 2, 2, 0, 0, 0x5A};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));

    PutPart(1, TaggedImage().FillRun(kContinued, 0xFFFFFFFFu));
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out, 2, 3, 0xFF), 0);
    EXPECT_EQ(out[0], 0);
}

TEST_F(RecordSeriesTest, PartThatDoesNotVerifyEndsTheRead) {
    Bytes bad = TaggedImage().Record(34, kSeries, {9, 9}).Finish();
    bad[0] ^= 1;
    vt_test::WriteFile(Part(1), bad);
    std::uint8_t out[2] = {};
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kSeries, out, 2, 1, 0), 0);
    EXPECT_EQ(out[0], 0);
    // The size scan reads without a check.
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 2);
}

TEST_F(RecordSeriesTest, FilledCountTellsAWholeReadFromOneThatEndedEarly) {
    // A continued tag answers 0 whether or not its read went through; the filled count tells.
    PutPart(1, TaggedImage().Record(34, kContinued, {1, 1, 2, 2}).FillRun(kContinued, 2));
    std::uint8_t out[8] = {};
    std::int32_t filled = -1;
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out, 2, 4, 0, &filled), 0);
    EXPECT_EQ(filled, 4) << "read whole";
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out, 2, 3, 0, &filled), 0);
    EXPECT_EQ(filled, 2) << "the fill run did not fit the room left";

    Bytes bad = TaggedImage().Record(34, kContinued, {9, 9}).Finish();
    bad.back() ^= 1;
    vt_test::WriteFile(Part(1), bad);
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kContinued, out, 2, 1, 0, &filled), 0);
    EXPECT_EQ(filled, 0) << "a part that does not verify";
}

TEST_F(RecordSeriesTest, FillRunsCountInBytesWhenTheElementSizeIsGiven) {
    // Four-byte elements: 2 data elements, a gap of 3 kept as a fill run, 1 more element.
    PutPart(1, TaggedImage()
                   .Record(34, kContinued, {1, 1, 1, 1, 2, 2, 2, 2})
                   .FillRun(kContinued, 3)
                   .Record(34, kContinued, {6, 6, 6, 6}));
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kContinued, &total), 1);
    EXPECT_EQ(total, 8 + 3 + 4) << "fill runs by their element count";
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kContinued, &total, 4), 1);
    EXPECT_EQ(total, 24);
    // Sized in bytes, the series is read whole.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(total), 0xEE);
    std::int32_t filled = 0;
    rf_.ReadSeries(Part(1).c_str(), kContinued, out.data(), 4, total / 4, 0, &filled);
    EXPECT_EQ(filled, 6);
    EXPECT_EQ(out[4], 2);
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(out[19], 0);
    EXPECT_EQ(out[20], 6);
}

TEST_F(RecordSeriesTest, SeriesSizeOverPartsAndMissingFirstPart) {
    std::int32_t total = -1;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), CRecordFile::kNoPart);
    EXPECT_EQ(total, 0);

    PutPart(1, TaggedImage().Record(34, kSeries, {1, 2, 3}).Record(34, 8, {1}));
    PutPart(2, TaggedImage().Record(34, kSeries, {4, 5}).FillRun(8, 40));
    PutPart(4, TaggedImage().Record(34, kSeries, {6}));  // after the gap at 003: not reached
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), 8, &total), 1);
    EXPECT_EQ(total, 41);
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), 99, &total), 0);
    EXPECT_EQ(total, 0);
}

TEST_F(RecordSeriesTest, SizeScanStepsOverHeadsWithoutData) {
    // Heads of length 0 and 4 are stepped over 4 bytes at a time; the record after them counts.
    PutPart(1, TaggedImage().Head(34, kSeries, 0).Head(34, kSeries, 4).Record(34, kSeries, {1, 2, 3}));
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 3);
}

TEST_F(RecordSeriesTest, FillRunTooShortForItsCountIsNotARun) {
    // Two data bytes only: the count must not be taken from the record after it.
    PutPart(1, TaggedImage().Head(34, 255, 6).Data({kSeries, 0}).Record(34, kSeries, {1, 2, 3, 4}));
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 4);
    std::uint8_t out[6] = {};
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), kSeries, out, 2, 3, 0xFF), 0);  // part 002 is missing
    const std::uint8_t expected[6] = {1, 2, 3, 4, 0, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

TEST_F(RecordSeriesTest, SizeScanIgnoresARecordCutShortByTheEndOfThePart) {
    PutPart(1, TaggedImage().Record(34, kSeries, {1, 2}).Head(34, kSeries, 60000).Data({3}));
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), kSeries, &total), 1);
    EXPECT_EQ(total, 2);
}

TEST_F(RecordSeriesTest, SeriesOfTag255IsReadFromItsRecordsOwnBytes) {
    // Asked for tag 255, a record of that tag is the series' data, as the size scan counts it:
    // its 6 bytes, not 6 bytes taken from the record that follows it.
    PutPart(1,
            TaggedImage().Record(34, 255, {9, 8, 7, 6, 5, 4}).Record(34, kSeries, {0xAA, 0xBB, 0xCC, 0xDD}));
    std::int32_t total = 0;
    EXPECT_EQ(rf_.GetSeriesSize(Part(1).c_str(), 255, &total), 1);
    EXPECT_EQ(total, 6);
    std::uint8_t out[6] = {};
    EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), 255, out, 1, 6, 0), 1);
    const std::uint8_t expected[6] = {9, 8, 7, 6, 5, 4};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

TEST(RecordFileTags, ContinuedTagsAre81To88And113To117) {
    for (int tag = 0; tag < 256; ++tag) {
        const bool expected = (tag >= 81 && tag <= 88) || (tag >= 113 && tag <= 117);
        EXPECT_EQ(CRecordFile::IsContinuedTag(static_cast<std::uint8_t>(tag)), expected) << "tag " << tag;
    }
}

TEST_F(RecordSeriesTest, ContinuedTagsAreReadWholeFromTheFirstPartOthersOneRecordAPart) {
    // Part 1 holds two records of the tag, part 2 one: a continued tag takes both records of
    // part 1 and stops; another tag takes the first record of each part.
    struct Case {
        std::uint8_t tag;
        bool continued;
    };
    const Case cases[] = {{80, false},  {81, true},  {88, true},  {89, false},
                          {112, false}, {113, true}, {117, true}, {118, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tag));
        PutPart(1, TaggedImage().Record(34, c.tag, {1, 1}).Record(34, c.tag, {2, 2}));
        PutPart(2, TaggedImage().Record(34, c.tag, {3, 3}));
        std::uint8_t out[6] = {};
        EXPECT_EQ(rf_.ReadSeries(Part(1).c_str(), c.tag, out, 2, 2, 0), c.continued ? 0 : 1);
        const std::uint8_t continued[6] = {1, 1, 2, 2, 0, 0};
        const std::uint8_t single[6] = {1, 1, 3, 3, 0, 0};
        EXPECT_EQ(0, std::memcmp(out, c.continued ? continued : single, sizeof out));
    }
}

}  // namespace
