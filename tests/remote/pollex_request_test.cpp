/*
 * Tests the fixed-size request record, the matching of two records and the request file that
 * queues them. FromHex, Sms and Typed build inputs, and GoldenSmsRecord gives the byte image
 * expected for one SMS request. PollexRequestFileTest writes "allusers/remoterequest.001" under a
 * scratch folder with nine digits compared. Each Add builds a new CPollexRequestFile, so every
 * call starts from the file as the previous one left it.
 */
#include "remote/pollex_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "remote/pollex_request_file.h"
#include "suite/com_port_list.h"
#include "suite/suite_config.h"
#include "support/scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using R = PollexRequest;

// Reads two hex digits at a time and skips blanks. A lone last character is dropped by the i + 1
// bound.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The request a remote programming SMS queues: "Command SMS", type 'S', no value, the logger's
// number, no text, the command buffer, -1, -1, 0xFFFF, count 0.
PollexRequestFields Sms(std::string_view telephone, const Bytes& payload, std::int32_t time = 0x12345678) {
    PollexRequestFields f;
    f.text = "Command SMS";
    f.type = R::kTypeSms;
    f.time = time;
    f.telephone = telephone;
    f.payload = payload;
    return f;
}

// The golden record of Sms("+447700900123", {02 41 42 03}): every byte that is not zero.
Bytes GoldenSmsRecord() {
    // All bytes start at zero, and put copies each hex run in at its offset.
    Bytes r(R::kSize, 0);
    const auto put = [&r](std::size_t at, std::string_view hex) {
        const Bytes b = FromHex(hex);
        std::copy(b.begin(), b.end(), r.begin() + static_cast<long>(at));
    };
    // Byte 0 is the type and the label follows it; only "Command" of "Command SMS" is stored.
    put(0, "53 43 6F 6D 6D 61 6E 64");                            // 'S', "Command"
    put(14, "2B 34 34 37 37 30 30 39 30 30 31 32 33");            // "+447700900123"
    put(206, "02 41 42 03");                                      // payload
    // Length 4 as a little-endian 16-bit value, time 0x12345678 as 78 56 34 12, then two 32-bit
    // -1s and 0xFFFF. That reaches byte 362, and the two zero bytes left before the 364-byte end
    // are the count.
    put(346, "04 00 78 56 34 12 FF FF FF FF FF FF FF FF FF FF");  // length 4, time, -1, -1, 0xFFFF
    return r;
}

TEST(PollexRequestTest, SmsRequestHasTheGoldenBytes) {
    const Bytes payload = FromHex("02 41 42 03");
    const auto request = NewPollexRequest(Sms("+447700900123", payload));
    EXPECT_EQ(Bytes(request->bytes.begin(), request->bytes.end()), GoldenSmsRecord());
}

// The 150-byte payload is cut to 140 and the 35-digit number to 30, ending at byte 44 (14 + 30). A
// text request keeps 160 of its 200 characters and a NUL after them, and stores no payload.
TEST(PollexRequestTest, FieldsAreCutToTheirSizes) {
    const Bytes payload(150, 0xAB);
    const std::string longNumber(35, '7');
    const auto sms = NewPollexRequest(Sms(longNumber, payload));
    EXPECT_EQ(vt::le::U16(sms->bytes, R::kPayloadLength), 140);
    EXPECT_EQ(sms->bytes[R::kPayload + 139], 0xAB);
    EXPECT_EQ(vt::le::Text(sms->bytes, R::kTelephone, 31), std::string(30, '7'));  // NUL at 44
    EXPECT_EQ(sms->bytes[R::kText], 0) << "an SMS request carries no text";

    PollexRequestFields text;
    text.text = "Te";
    text.type = R::kTypeText;
    const std::string longText(200, 'x');
    text.requestText = longText;
    text.payload = payload;
    const auto t = NewPollexRequest(text);
    EXPECT_EQ(vt::le::Text(t->bytes, R::kText, R::kTextSize), std::string(160, 'x'));
    EXPECT_EQ(t->bytes[R::kText + 160], 0);
    EXPECT_EQ(vt::le::U16(t->bytes, R::kPayloadLength), 0) << "only SMS requests carry a payload";
    EXPECT_EQ(vt::le::Text(t->bytes, R::kLabel, 8), "Te");

    PollexRequestFields values;
    values.type = R::kTypeValues13;
    values.telephone = "999";
    values.requestText = "ignored";
    values.values13 = 0x01020304;
    values.sixA = std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6};
    values.sixB = std::array<std::uint8_t, 6>{7, 8, 9, 10, 11, 12};
    const auto v = NewPollexRequest(values);
    // For the values type, bytes 14–17 hold 0x01020304 little-endian and bytes 18–23 are zero.
    // Bytes 24–29 hold sixA and 30–35 hold sixB. Neither the telephone "999" nor the ignored text
    // appears.
    EXPECT_EQ(Bytes(v->bytes.begin() + 14, v->bytes.begin() + 46),
              FromHex("04 03 02 01 00 00 00 00 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 00 00 00 00 00 00 "
                      "00 00 00 00"));
}

struct MatchCase {
    const char* legend;
    PollexRequestFields a;
    PollexRequestFields b;
    bool match;
};

PollexRequestFields Typed(std::uint8_t type, std::string_view label, std::int32_t value = 0,
                          std::string_view telephone = {}, std::string_view text = {}) {
    PollexRequestFields f;
    f.type = type;
    f.text = label;
    f.value = value;
    f.telephone = telephone;
    f.requestText = text;
    return f;
}

// Each pair is checked in both orders, so matching must not depend on which record comes first.
TEST(PollexRequestTest, RequestsMatchByType) {
    static const Bytes p1 = FromHex("01 02 03"), p2 = FromHex("01 02 04"), p3 = FromHex("01 02");
    PollexRequestFields smallA = Typed('a', "Lab"), smallB = Typed('a', "Lab");
    smallB.time = 99;                                        // not compared
    PollexRequestFields smallC = Typed('a', "Lab", 0, "1");  // byte 14 differs
    const std::vector<MatchCase> cases = {
        {"A: equal labels", Typed('A', "Alarm 1", 1), Typed('A', "Alarm 1xx", 2), true},
        {"A: other labels", Typed('A', "Alarm 1"), Typed('A', "Alarm 2"), false},
        {"M: labels and values", Typed('M', "Msg", 5), Typed('M', "Msg", 5), true},
        {"M: other value", Typed('M', "Msg", 5), Typed('M', "Msg", 6), false},
        {"S: same tail of 9 digits", Sms("0044123456789", p1), Sms("+3123456789", p1), true},
        {"S: tails differ", Sms("0044123456789", p1), Sms("0044123456788", p1), false},
        {"S: other payload", Sms("123456789", p1), Sms("123456789", p2), false},
        {"S: other payload length", Sms("123456789", p1), Sms("123456789", p3), false},
        {"S: a short number is compared whole", Sms("12345", p1), Sms("0012345", p1), false},
        {"S: equal short numbers", Sms("12345", p1), Sms("12345", p1), true},
        {"T: texts and tails", Typed('T', "T", 0, "44123456789", "hello"),
         Typed('T', "U", 0, "123456789", "hello"), true},
        {"T: other text", Typed('T', "T", 0, "123456789", "hello"), Typed('T', "T", 0, "123456789", "hullo"),
         false},
        {"a: labels and bytes 14 to 29", smallA, smallB, true},
        {"a: byte 14 differs", smallA, smallC, false},
        {"types differ", Typed('A', "X"), Typed('M', "X"), false},
        {"other types never match", Typed(13, "X"), Typed(13, "X"), false},
    };
    for (const MatchCase& c : cases) {
        const auto a = NewPollexRequest(c.a);
        const auto b = NewPollexRequest(c.b);
        EXPECT_EQ(RequestsMatch(a->bytes, b->bytes, kDefaultDigitsCompared), c.match) << c.legend;
        EXPECT_EQ(RequestsMatch(b->bytes, a->bytes, kDefaultDigitsCompared), c.match)
            << c.legend << " (swapped)";
    }
}

// Filling 14 to 345 with '9' leaves the telephone and text fields without a NUL. A length of
// 0xFFFF points past the payload's field. Changing byte 345, the payload's last, must still be
// seen.
TEST(PollexRequestTest, StoredBytesAreBoundedByTheirFields) {
    // A stored request whose telephone and text fields hold no NUL, and a payload length past
    // its field: compared within the fields, never beyond.
    auto a = NewPollexRequest(Sms("x", {}));
    std::fill(a->bytes.begin() + 14, a->bytes.begin() + 346, std::uint8_t{'9'});
    vt::le::PutU16(a->bytes, R::kPayloadLength, 0xFFFF);
    PollexRequest b = *a;
    EXPECT_TRUE(RequestsMatch(a->bytes, b.bytes, 9));
    b.bytes[345] = '8';  // last payload byte
    EXPECT_FALSE(RequestsMatch(a->bytes, b.bytes, 9));
}

class PollexRequestFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Sub("allusers");
        // Nine digits compared, so numbers that share their last nine digits count as one request.
        config_.GetRecord().SetU8(SuiteConfigRecord::numberDigitsCompared, 9);
    }
    std::string FilePath() const { return folder_.File("allusers/remoterequest.001"); }
    int Add(const PollexRequestFields& f) {
        CPollexRequestFile file(folder_.Path().string(), 0, 0, &config_);
        return file.AddRequest(f, false);
    }

    vt_test::ScratchFolder folder_;
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
};

TEST_F(PollexRequestFileTest, FirstRequestMakesTheGoldenFile) {
    ASSERT_EQ(Add(Sms("+447700900123", FromHex("02 41 42 03"))), 1);
    // The 6-byte record header: byte 0 is 0 for in use, and bytes 2–3 hold 0x016C (364), the
    // record size.
    Bytes expected = FromHex("00 00 6C 01 00 00");  // in use, 364 bytes
    const Bytes record = GoldenSmsRecord();
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(vt_test::ReadBytes(FilePath()), expected);
}

// The second add is for another logger and is appended, so the file holds two records. The third
// replaces the first in place: it takes the new telephone and time but keeps the count 5.
TEST_F(PollexRequestFileTest, EqualRequestReplacesTheQueuedOneAndKeepsTheLargerCount) {
    const Bytes payload = FromHex("02 41 42 03");
    PollexRequestFields first = Sms("0044123456789", payload, 100);
    first.count = 5;
    ASSERT_EQ(Add(first), 1);
    ASSERT_EQ(Add(Sms("0099887766", FromHex("02 00 03"), 150)), 1);  // another logger
    // The same message to a number that differs only before its last nine digits: the
    // polling program counts it as the same request, so it replaces the first.
    ASSERT_EQ(Add(Sms("+31123456789", payload, 200)), 1);

    const Bytes file = vt_test::ReadBytes(FilePath());
    ASSERT_EQ(file.size(), 2 * (6 + R::kSize));
    const std::span<const std::uint8_t> stored(file.data() + 6, R::kSize);
    EXPECT_EQ(vt::le::Text(stored, R::kTelephone, 30), "+31123456789");
    EXPECT_EQ(vt::le::I32(stored, R::kTime), 200);
    EXPECT_EQ(vt::le::I16(stored, R::kCount), 5) << "the larger count stays";
}

// With 12 digits compared, "044123456789" and "+31123456789" differ, so both requests are kept.
TEST_F(PollexRequestFileTest, DigitsComparedComeFromTheConfiguration) {
    config_.GetRecord().SetU8(SuiteConfigRecord::numberDigitsCompared, 12);
    const Bytes payload = FromHex("07");
    ASSERT_EQ(Add(Sms("0044123456789", payload)), 1);
    ASSERT_EQ(Add(Sms("+31123456789", payload)), 1);
    EXPECT_EQ(vt_test::ReadBytes(FilePath()).size(), 2 * (6 + R::kSize));
}

TEST_F(PollexRequestFileTest, FreeRecordIsReusedAndMissingFolderFails) {
    // Byte 0 set to 1 marks the record free; the 0xEE fill shows the new request overwrites it.
    Bytes image = FromHex("01 00 6C 01 00 00");  // a free record of the request size
    image.resize(6 + R::kSize, 0xEE);
    vt_test::WriteFile(FilePath(), image);
    ASSERT_EQ(Add(Sms("123", FromHex("01"))), 1);
    const Bytes file = vt_test::ReadBytes(FilePath());
    // The free record is reused, not appended to, so the size is unchanged and its first body byte
    // at 6 is the type 'S'.
    ASSERT_EQ(file.size(), image.size());
    EXPECT_EQ(file[0], 0) << "in use again";
    EXPECT_EQ(file[6], 'S');

    std::filesystem::remove_all(folder_.Path() / "allusers");
    vt::FakeClock clock;
    vt::FakeSleeper sleeper(&clock);
    // Fake clock and sleeper for the add that fails because the folder is gone.
    vt::ScopedServices quiet(&clock, &sleeper, nullptr);
    EXPECT_EQ(Add(Sms("123", FromHex("01"))), 0) << "no request folder: nothing queued";
}

// Pending requests are never added by this program; a subclass stands in for the polling side.
class PendingRequests : public CPollexRequestFile {
public:
    using CPollexRequestFile::CPollexRequestFile;
    // pending_ and Pending come from CPollexRequestFile; the record itself is left empty.
    void Add(int state) { pending_.push_back({state, PollexRequest{}}); }
    std::vector<int> States() const {
        std::vector<int> s;
        for (const Pending& p : pending_) s.push_back(p.state);
        return s;
    }
};

// The first prune refuses while state 3 is present and removes nothing. The second drops 3, 22 and
// 0 and keeps 4, 15, 8 and 21. With the second flag set, everything goes.
TEST(PollexPruneTest, BusyRequestsBlockAnIdlePruneAndKeptStatesSurvive) {
    PendingRequests file("data", 0, 0);
    for (int state : {4, 3, 15, 22, 8, 21, 0}) file.Add(state);
    EXPECT_FALSE(file.PruneRequests(true, false)) << "state 3 is busy";
    EXPECT_EQ(file.States().size(), 7u);
    EXPECT_TRUE(file.PruneRequests(false, false));
    EXPECT_EQ(file.States(), (std::vector<int>{4, 15, 8, 21}));
    EXPECT_TRUE(file.PruneRequests(true, false)) << "nothing busy is left";
    EXPECT_TRUE(file.PruneRequests(false, true));
    EXPECT_TRUE(file.States().empty());
}

}  // namespace
