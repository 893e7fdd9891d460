#include "logger_types.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

bool In(std::span<const std::uint8_t> types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Channel count of each logger type (2 for a type not listed).
struct TypeChannels {
    std::uint8_t type;
    std::uint8_t channels;
};
constexpr std::array<TypeChannels, 54> kTypeChannels = {{
    {49, 2},  {53, 1}, {66, 2}, {11, 1},  {73, 2},  {8, 1},   {7, 1},   {9, 1},   {4, 1},   {5, 1},   {6, 1},
    {1, 2},   {2, 2},  {48, 1}, {57, 2},  {51, 2},  {52, 2},  {56, 4},  {60, 4},  {63, 2},  {65, 4},  {12, 4},
    {15, 4},  {67, 2}, {68, 4}, {13, 4},  {14, 4},  {72, 2},  {69, 2},  {61, 16}, {62, 16}, {3, 7},   {50, 7},
    {10, 16}, {59, 8}, {71, 1}, {70, 8},  {58, 8},  {77, 2},  {75, 2},  {79, 2},  {83, 2},  {81, 4},  {82, 4},
    {84, 4},  {55, 2}, {64, 2}, {146, 2}, {144, 2}, {145, 2}, {147, 2}, {96, 10}, {97, 10}, {98, 10},
}};
constexpr std::uint8_t kFourLevelTypes[] = {13, 67, 68, 69, 72};

// The part of the information block a type returns (ASCII records, or binary after the 12-byte
// head): 426 bytes from 0 for a binary type not listed, 74 for an ASCII one.
struct InfoPartRow {
    std::uint8_t type;
    std::uint16_t offset;
    std::uint16_t size;
};
constexpr std::array<InfoPartRow, 11> kInfoParts = {{
    {3, 0, 184},
    {50, 0, 184},
    {49, 0, 224},
    {53, 0, 224},
    {10, 0, 384},
    {61, 0, 384},
    {62, 0, 384},
    {58, 0, 400},
    {71, 0, 224},
    {75, 512, 252},
    {77, 512, 252},
}};

constexpr std::uint8_t kMemoryTypes[] = {14, 15};
constexpr std::uint8_t kWakeUpTypes[] = {66, 14, 15, 49, 53};
// Types that send the records of an ASCII read straight through, awaiting no ACK.
constexpr std::uint8_t kUnacknowledgedTypes[] = {144, 145, 146};
constexpr std::uint8_t kAsciiOnlyTypes[] = {1, 2, 3, 4, 5, 6, 48, 49, 50, 51, 52, 53, 57, 144, 145, 146};
// The ASCII command sets and the types that speak them: set 10 for the ASCII loggers and for
// the binary ones that are read in it without their binary settings; sets 20, 50 and 40 for the
// types that have a set of their own. Types not listed (the binary-only and the memory ones)
// speak none.
constexpr std::uint8_t kSet10Types[] = {1,  2,  4,  5,  6,  7,  8,  9,  48, 51, 52, 57, 144, 145, 146, 10, 12,
                                        13, 56, 60, 61, 62, 63, 65, 67, 68, 69, 72, 79, 81,  82,  83,  84};
constexpr std::uint8_t kSet20Types[] = {3, 50};
constexpr std::uint8_t kSet50Types[] = {49};
constexpr std::uint8_t kSet40Types[] = {53};
struct AsciiSetRow {
    std::string_view set;
    std::span<const std::uint8_t> types;
};
constexpr AsciiSetRow kAsciiSets[] = {
    {"10", kSet10Types},
    {"20", kSet20Types},
    {"50", kSet50Types},
    {"40", kSet40Types},
};
constexpr std::uint8_t kNarrowTelephoneTypes[] = {1, 2, 3, 50, 51, 52};
constexpr std::uint8_t kQuarterHourTypes[] = {1, 2, 3, 50, 51, 52};
// Bit 0 of the setup flags (byte 55), or of byte 219 of the 384-byte block.
constexpr std::uint8_t kBinaryBySetupFlags[] = {12, 13, 56, 65, 67, 68, 69, 72, 81, 82, 84};
constexpr std::uint8_t kBinaryBy219[] = {10, 61, 62};
constexpr std::uint8_t kPairTypes[] = {12, 13, 56, 65, 68, 79, 83, 84};
constexpr std::uint8_t kAlarmType10Types[] = {12, 13, 56, 65, 68, 79, 83};

// Where each type keeps its site id.
constexpr std::uint8_t kSerialAt0[] = {1, 2, 4, 5, 6, 48, 51, 52, 57, 144, 145, 146};
constexpr std::uint8_t kTextAt14[] = {3, 50};
constexpr std::uint8_t kTextAt44[] = {10, 61, 62, 58};
constexpr std::uint8_t kTextAt38[] = {11, 63, 66, 79, 83, 12, 13, 56, 60, 65, 67, 68, 69, 72, 81, 82, 84};
constexpr std::uint8_t kSerialAt18[] = {49};
constexpr std::uint8_t kTextAt74[] = {53};
constexpr std::uint8_t kTextAt2[] = {71};
constexpr std::uint8_t kTextAt514[] = {75, 77};
struct SiteRow {
    std::span<const std::uint8_t> types;
    SitePlace place;
};
constexpr SiteRow kSites[] = {
    {kSerialAt0, {SiteForm::kSerialNumber, 0}},
    {kTextAt14, {SiteForm::kTextNoFiller, 14}},
    {kTextAt44, {SiteForm::kText, 44}},
    {kTextAt38, {SiteForm::kText, 38}},
    {kSerialAt18, {SiteForm::kSerialNumber, 18}},
    {kTextAt74, {SiteForm::kText, 74}},
    {kTextAt2, {SiteForm::kText, 2}},
    {kTextAt514, {SiteForm::kText, 514}},
    {kMemoryTypes, {SiteForm::kSetupArea, 0}},
};

// Where each type keeps its comments in its information block.
constexpr std::uint8_t kCommentsAt96[] = {3, 50};
constexpr std::uint8_t kCommentsAt52[] = {10, 61, 62};
constexpr std::uint8_t kCommentsAt120[] = {12, 13, 56, 60, 65, 67, 68, 69, 72, 79, 81, 82, 83, 84};
struct CommentRow {
    std::span<const std::uint8_t> types;
    CommentPlace place;
};
constexpr CommentRow kComments[] = {
    {kCommentsAt96, {96, 0}},
    {kCommentsAt52, {52, 68}},
    {kCommentsAt120, {120, 298}},
};

// The logger clock and the other six-byte times of the information block.
constexpr std::uint8_t kClockAt89[] = {3, 50};
constexpr std::uint8_t kClockAt12[] = {7, 8, 9, 49, 53};
constexpr std::uint8_t kClockAt38[] = {10, 58, 61, 62};
constexpr std::uint8_t kClockAt46[] = {11, 12, 13, 14, 15, 56, 60, 65, 66, 67, 68, 69, 72, 73, 81, 82, 84};
constexpr std::uint8_t kClockAt44[] = {59};
constexpr std::uint8_t kClockAt16[] = {71};
constexpr std::uint8_t kClockAt550[] = {75, 77};  // their block starts at 512
struct ClockRow {
    std::span<const std::uint8_t> types;
    std::uint16_t offset;
};
constexpr ClockRow kClocks[] = {{kClockAt89, 89}, {kClockAt12, 12}, {kClockAt38, 38},  {kClockAt46, 46},
                                {kClockAt44, 44}, {kClockAt16, 16}, {kClockAt550, 550}};
constexpr std::size_t kDefaultClock = 4;

constexpr std::uint16_t kTimesShort[] = {38, 52};
constexpr std::uint16_t kTimesTwenty[] = {6, 0};
constexpr std::uint16_t kTimes384[] = {8, 2};
constexpr std::uint16_t kTimes426[] = {8, 14, 2};
constexpr std::uint16_t kTimes224[] = {6, 0};
constexpr std::uint16_t kTimes71[] = {28, 34};
constexpr std::uint16_t kTimes252[] = {538};
struct TimesRow {
    std::span<const std::uint8_t> types;
    std::span<const std::uint16_t> offsets;
};
constexpr std::uint8_t kTimes49And53[] = {49, 53};
constexpr TimesRow kTimes[] = {
    {kSerialAt0, kTimesShort}, {kTextAt14, kTimesTwenty}, {kTextAt38, kTimes426},  {kTimes49And53, kTimes224},
    {kClockAt38, kTimes384},   {kTextAt2, kTimes71},      {kTextAt514, kTimes252},
};

// The bytes of the information block that tell a logger's type when it is identified: the
// type byte and the marks of each variant (0: left as the defaults have it).
struct IdentityMarks {
    std::uint8_t type;
    std::uint8_t typeByte;
    std::uint8_t byte274;  // variant letter
    std::uint8_t flags55;  // set on top of the binary flag
    std::uint8_t byte1;    // layout marker
    std::uint8_t lowNibble54;
    std::uint8_t byte200;  // variant of the 384-byte block
};
constexpr std::array<IdentityMarks, 13> kIdentityMarks = {{
    {56, 1, '1', 0, 0, 0, 0},
    {65, 1, '3', 0, 0, 0, 0},
    {67, 4, 0, 0, 0, 0, 0},
    {66, 5, 0, 0, 0, 0, 0},
    {11, 5, 0, 0, 0, 7, 0},
    {12, 9, '0', 0x02, 0, 0, 0},
    {84, 9, '0', 0, 23, 0, 0},
    {68, 12, 0, 0, 0, 0, 0},
    {13, 12, 0, 0x02, 0, 0, 0},
    {72, 13, 0, 0, 0, 0, 0},
    {10, 9, 0, 0, 0, 0, '1'},
    {61, 1, 0, 0, 0, 0, '1'},
    {62, 1, 0, 0, 0, 0, '3'},
}};

}  // namespace

int ChannelCount(int type) {
    for (const TypeChannels& t : kTypeChannels)
        if (t.type == type) return t.channels;
    return 2;
}

std::size_t LevelChannelCount(int type, int channels) {
    return In(kFourLevelTypes, type) ? 4 : static_cast<std::size_t>(channels);
}

InfoSpan InfoPartOf(int type, bool binary) {
    InfoSpan s{0, binary ? 426u : 74u};
    for (const InfoPartRow& p : kInfoParts)
        if (p.type == type) s = {p.offset, p.size};
    return s;
}

bool IsMemoryType(int type) {
    return In(kMemoryTypes, type);
}
bool IsAsciiOnlyType(int type) {
    return In(kAsciiOnlyTypes, type);
}
bool SpeaksAsciiSet(int type, std::string_view set) {
    for (const AsciiSetRow& r : kAsciiSets)
        if (r.set == set) return In(r.types, type);
    return false;
}
bool AwaitsRecordAcksType(int type) {
    return !In(kUnacknowledgedTypes, type);
}
bool AnswersWakeUpType(int type) {
    return In(kWakeUpTypes, type);
}
bool HasNarrowTelephoneEntries(int type) {
    return In(kNarrowTelephoneTypes, type);
}
bool HasQuarterHourProfiles(int type) {
    return In(kQuarterHourTypes, type);
}
BinaryFlag BinarySettingsFlagOf(int type) {
    if (In(kBinaryBySetupFlags, type)) return BinaryFlag::kSetupFlags;
    if (In(kBinaryBy219, type)) return BinaryFlag::kBlock384;
    return BinaryFlag::kNone;
}
bool CanPairChannels(int type) {
    return In(kPairTypes, type);
}
bool CanOfferAlarmType10(int type) {
    return In(kAlarmType10Types, type);
}

std::optional<SitePlace> SitePlaceOf(int type) {
    for (const SiteRow& r : kSites)
        if (In(r.types, type)) return r.place;
    return std::nullopt;
}

std::optional<CommentPlace> CommentPlaceOf(int type) {
    for (const CommentRow& r : kComments)
        if (In(r.types, type)) return r.place;
    return std::nullopt;
}

std::size_t ClockOffsetOf(int type) {
    for (const ClockRow& r : kClocks)
        if (In(r.types, type)) return r.offset;
    return kDefaultClock;
}

std::span<const std::uint16_t> TimeOffsetsOf(int type) {
    for (const TimesRow& r : kTimes)
        if (In(r.types, type)) return r.offsets;
    return {};
}

void MarkIdentity(std::span<std::uint8_t> info, int type) {
    info[0] = 1;
    for (const IdentityMarks& m : kIdentityMarks) {
        if (m.type != type) continue;
        info[0] = m.typeByte;
        if (m.byte274) info[274] = m.byte274;
        info[55] |= m.flags55;
        if (m.byte1) info[1] = m.byte1;
        info[54] = static_cast<std::uint8_t>((info[54] & 0xF0) | m.lowNibble54);
        if (m.byte200) info[200] = m.byte200;
    }
}

}  // namespace sim
