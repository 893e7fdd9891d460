// What a logger knows about its own type: its channels, the part of its information block it
// sends, the marks that tell its variant, the command sets it speaks, and where its
// information block keeps its site id, its clock and its comments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sim {

inline constexpr std::size_t kInfoSize = 7928;
inline constexpr std::size_t kChannelTables = 16;  // every logger keeps its tables for 16 channels

// How a type holds its 8-character site id.
enum class SiteForm : std::uint8_t {
    kSerialNumber,  // a 16-bit serial number: the last two digits of the zone and of the location
    kText,          // a filler '_', the zone id, the location id, '_' up to 8 characters
    kTextNoFiller,  // the zone id, the location id, '_' up to 8 characters
    kSetupArea,     // types 14 and 15: in their setup area, the filler moved to the end
};

struct SitePlace {
    SiteForm form;
    std::uint16_t offset;
};

// Where a type keeps its comments in its information block (the others keep them apart).
struct CommentPlace {
    std::uint16_t shortAt;
    std::uint16_t longAt;  // 0: the long comment is kept apart
};

// The part of the information block an "H" read returns.
struct InfoSpan {
    std::size_t offset;
    std::size_t size;
};

int ChannelCount(int type);
// Channels the level block holds: four for some types whatever their channel count.
std::size_t LevelChannelCount(int type, int channels);
InfoSpan InfoPartOf(int type, bool binary);

bool IsMemoryType(int type);
bool IsAsciiOnlyType(int type);
// The ASCII command sets a type answers, by the two digits after the prefix ("10" of
// ".TOL10T"): set 10, set 20 (types 3 and 50), set 50 (type 49) and set 40 (type 53). A logger
// keeps silent to the commands of the other sets.
bool SpeaksAsciiSet(int type, std::string_view set);
bool AwaitsRecordAcksType(int type);
bool AnswersWakeUpType(int type);
// The telephone block of an upload has 17-byte entries (else 18, with a zero at the end).
bool HasNarrowTelephoneEntries(int type);
// Types whose quarter-hour profiles, report and exceedance settings sit in ASCII tables.
bool HasQuarterHourProfiles(int type);
// Where a type's information block says that it keeps its settings in their binary form.
enum class BinaryFlag : std::uint8_t { kNone, kSetupFlags, kBlock384 };
BinaryFlag BinarySettingsFlagOf(int type);
// Types whose setup flags can turn on channel pairs and alarm type 10.
bool CanPairChannels(int type);
bool CanOfferAlarmType10(int type);

std::optional<SitePlace> SitePlaceOf(int type);
std::optional<CommentPlace> CommentPlaceOf(int type);
// Offset of the logger clock (a six-byte time) in the information block.
std::size_t ClockOffsetOf(int type);
// Offsets of the other six-byte times the information block holds.
std::span<const std::uint16_t> TimeOffsetsOf(int type);

// The identity bytes of a type's information block: the type byte and the marks of its
// variant, which the program's identification reads.
void MarkIdentity(std::span<std::uint8_t> info, int type);

}  // namespace sim
