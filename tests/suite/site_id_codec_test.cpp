/*
 * Checks the site-id codec: how zone and location id lengths are accepted, how the two ids are
 * joined into an eight-character site id, how they are split back out of text, stored records and
 * serial numbers, and how comment text is converted on its way out and in. Each case sets the
 * lengths through Codec before any other call. Inputs go through Exact, so any read past an
 * input's end is caught.
 */
#include "suite/site_id_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Lengths are set after construction, and each test reads back which pair the codec kept.
CSiteIdCodec Codec(int zone, int location) {
    CSiteIdCodec codec;
    codec.SetIdLengths(zone, location);
    return codec;
}

// A heap copy of exactly the text and its NUL, so that a read past its end shows under ASan.
std::unique_ptr<char[]> Exact(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    auto p = std::make_unique<char[]>(n);
    std::memcpy(p.get(), text, n);
    return p;
}

// Every pair kept as given has both lengths at least 2 and a sum of at most 7, the seven places
// after the leading pad character. Every pair that falls back breaks one of those: {1,3} and {4,1}
// have a length below 2, {4,4} and {6,2} sum to 8.
TEST(SiteIdCodec, IdLengthsOutsideTheRuleFallBackToFourAndThree) {
    struct Case {
        int zone, location, wantZone, wantLocation;
    } cases[] = {
        {4, 3, 4, 3}, {2, 5, 2, 5}, {5, 2, 5, 2}, {2, 2, 2, 2}, {3, 4, 3, 4},  {1, 3, 4, 3},
        {4, 1, 4, 3}, {4, 4, 4, 3}, {6, 2, 4, 3}, {0, 0, 4, 3}, {-1, 8, 4, 3}, {200, 200, 4, 3},
    };
    for (const Case& c : cases) {
        CSiteIdCodec codec = Codec(c.zone, c.location);
        EXPECT_EQ(codec.ZoneIdLength(), c.wantZone) << c.zone << "," << c.location;
        EXPECT_EQ(codec.LocationIdLength(), c.wantLocation) << c.zone << "," << c.location;
    }
}

// The output is a pad underscore, then the zone id right-aligned in its length, then the location
// id right-aligned in its length, with unused places filled by underscores. With 2 and 2, "AB" and
// "CD" give "_ABCD___": three filler places follow the 1 + 2 + 2 used. Ids that are too long keep
// their first characters, so "AB12345" becomes "AB12" and "0078" becomes "007".
TEST(SiteIdCodec, JoinPadsShortIdsOnTheLeftAndCutsLongOnes) {
    struct Case {
        int zone, location;
        const char* zoneId;
        const char* locationId;
        const char* want;
    } cases[] = {
        {4, 3, "AB12", "007", "_AB12007"}, {4, 3, "AB", "7", "___AB__7"},
        {4, 3, "", "", "________"},        {4, 3, "AB12345", "0078", "_AB12007"},
        {2, 2, "AB", "CD", "_ABCD___"},    {2, 5, "Z1", "LOC12", "_Z1LOC12"},
        {5, 2, "A", "B", "_____A_B"},
    };
    for (const Case& c : cases) {
        CSiteIdCodec codec = Codec(c.zone, c.location);
        auto zone = Exact(c.zoneId);
        auto location = Exact(c.locationId);
        // The literal leaves a NUL in the ninth byte. Checking that byte afterwards shows Join
        // writes exactly eight bytes.
        char out[9] = "xxxxxxxx";
        codec.JoinSiteId(out, zone.get(), location.get());
        EXPECT_EQ(std::string(out, 8), c.want) << c.zoneId << "/" << c.locationId;
        EXPECT_EQ(out[8], '\0') << "no terminator is written";
    }
    // An eight-byte buffer with no room for a terminator, and null ids. Both ids come out as
    // underscores.
    char out[8];
    Codec(4, 3).JoinSiteId(out, nullptr, nullptr);
    EXPECT_EQ(std::string(out, 8), "________");
}

// The zone and location are read from fixed positions after the pad and upper-cased. Each comes
// back NUL-terminated at its full length, with missing places filled by underscores. Input shorter
// than eight characters is right-aligned first, so "7" yields location "__7" and an all-underscore
// zone.
TEST(SiteIdCodec, SplitTakesUpperCaseIdsFromTheirPositions) {
    struct Case {
        int zone, location;
        const char* siteId;
        const char* wantZone;
        const char* wantLocation;
    } cases[] = {
        {4, 3, "ab12007", "AB12", "007"},  // seven characters: right-aligned
        {4, 3, "_AB12007", "AB12", "007"},
        {4, 3, "xab12007ZZZ", "AB12", "007"},  // only the first eight count
        {4, 3, "7", "____", "__7"},
        {4, 3, "", "____", "___"},
        {2, 2, "_ab-z____", "AB", "-Z"},  // only a to z change case
        {3, 4,
         "_\xe9"
         "bc1234",
         "\xe9"
         "BC",
         "1234"},
    };
    for (const Case& c : cases) {
        CSiteIdCodec codec = Codec(c.zone, c.location);
        auto id = Exact(c.siteId);
        // Eight bytes hold the longest length used here (5) plus its NUL.
        char zone[8], location[8];
        codec.SplitSiteId(id.get(), zone, location);
        EXPECT_STREQ(zone, c.wantZone) << c.siteId;
        EXPECT_STREQ(location, c.wantLocation) << c.siteId;
    }
}

TEST(SiteIdCodec, StoredRecordKeepsTheFirstCharacterLast) {
    const std::uint8_t record[8] = {'A', 'B', '1', '2', '0', '0', '7', '_'};
    char zone[8], location[8];
    // The record is the site id rotated by one place, with the pad at the end. Bytes 0 to 3 are
    // therefore the zone and bytes 4 to 6 the location.
    Codec(4, 3).SplitSiteIdRecord(record, zone, location);
    EXPECT_STREQ(zone, "AB12");
    EXPECT_STREQ(location, "007");

    // A record with NUL bytes still gives ids of full length.
    const std::uint8_t holes[8] = {'a', 'b', 0, 0, '0', '0', '7', 0};
    // NUL bytes become underscores instead of ending an id early, and lower-case letters are still
    // upper-cased.
    Codec(4, 3).SplitSiteIdRecord(holes, zone, location);
    EXPECT_STREQ(zone, "AB__");
    EXPECT_STREQ(location, "007");
}

// The low 15 bits are read as a decimal number of at least four digits. Its first two digits go to
// the zone and the next two to the location, each right-aligned with underscores. For example,
// 0xFFFF masks to 32767, which gives 32 and 76, and 7 reads as 0007, which gives 00 and 07.
TEST(SiteIdCodec, SerialNumberGivesTwoDigitsToEachId) {
    struct Case {
        int zone, location;
        unsigned serial;
        const char* wantZone;
        const char* wantLocation;
    } cases[] = {
        {4, 3, 1234, "__12", "_34"},
        {4, 3, 0x8000 + 1234, "__12", "_34"},  // bit 15 is not part of the number
        {4, 3, 7, "__00", "_07"},
        {4, 3, 12345, "__12", "_34"},  // five digits: the first four
        {4, 3, 0xFFFF, "__32", "_76"},
        {2, 2, 9876, "98", "76"},
        {5, 2, 4321, "___43", "21"},
    };
    for (const Case& c : cases) {
        char zone[8], location[8];
        Codec(c.zone, c.location).SplitSerialNumber(c.serial, zone, location);
        EXPECT_STREQ(zone, c.wantZone) << c.serial;
        EXPECT_STREQ(location, c.wantLocation) << c.serial;
    }
}

// Copying out turns each carriage return into a carriage return plus line feed. A line break left
// at the very end of the output is removed, which is why "trailing\r" and the cut "ab\rcd" both
// end without one.
TEST(SiteIdCodec, CommentsGainLineFeedsOnTheWayOutAndLoseThemOnTheWayIn) {
    struct Case {
        const char* stored;
        int bufferLength;
        const char* want;
    } cases[] = {
        {"line one\rline two\r\n", 64, "line one\r\nline two"},
        {"one\r\rtwo", 64, "one\r\n\r\ntwo"},
        {"trailing\r", 64, "trailing"},
        {"abcdef", 5, "abc"},  // at most buffer length - 2 characters before the end
        {"ab\rcd", 5, "ab"},   // the inserted line feed takes the last place, then is dropped
        {"x", 1, ""},
    };
    for (const Case& c : cases) {
        // The field is zero-filled, so the stored text is terminated inside its 32 bytes.
        char field[32] = {};
        std::strcpy(field, c.stored);
        auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(c.bufferLength));
        CSiteIdCodec::CopyCommentOut(field, sizeof field, buffer.get(), c.bufferLength);
        EXPECT_STREQ(buffer.get(), c.want) << c.stored;
    }

    // The stored text ends at the field's last byte even without a NUL.
    char full[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    char out[16];
    // Only five characters arrive: the field's sixth byte is never copied, so the field size, not
    // a NUL, bounds the read.
    CSiteIdCodec::CopyCommentOut(full, sizeof full, out, sizeof out);
    EXPECT_STREQ(out, "abcde");
}

// Copying in drops line feeds, keeps at most n characters and zeroes every byte from the text's
// end through byte n. A field passed as n must therefore have n + 1 bytes. With n = 10,
// "line\r\ntwo" becomes eight characters, and bytes 8 to 10 are zero.
TEST(SiteIdCodec, CommentInDropsLineFeedsAndZeroesTheFieldToItsLastByte) {
    char field[12];
    std::memset(field, 'x', sizeof field);
    CSiteIdCodec::CopyCommentIn("line\r\ntwo", field, 10);
    EXPECT_STREQ(field, "line\rtwo");
    for (int i = 8; i <= 10; ++i) EXPECT_EQ(field[i], 0) << i;
    EXPECT_EQ(field[11], 'x') << "byte n + 1 is outside the field";

    std::memset(field, 'x', sizeof field);
    // With thirteen characters and n = 10, ten are kept and byte 10 still receives the zero.
    CSiteIdCodec::CopyCommentIn("0123456789ABC", field, 10);
    EXPECT_EQ(std::string(field, 10), "0123456789");
    EXPECT_EQ(field[10], 0);
    EXPECT_EQ(field[11], 'x');
}

}  // namespace
