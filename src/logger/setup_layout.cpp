/*
 * Reads and writes the per-type fields of a logger setup block through the little-endian accessors
 * in setup_bytes, which read 0 and skip writes outside the span. Each public CSetupLayout method
 * maps type 63 to 56, finds the type's row in a rule table and applies that row's rule. The kind
 * and scaling rules first fold the channel to a slot, and the timed and byte-54 scaling rules also
 * read the channel's kind. For type 59, the enable map reads entries it has already filled, so its
 * loop has to run in index order.
 */
#include "logger/setup_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/le_bytes.h"
#include "suite/channel_record.h"
#include "suite/logger_setup_record.h"
#include "suite/logger_time.h"
#include "suite/site_id_codec.h"

namespace setup_bytes {

// Each reader returns 0 when offset plus width lies outside the span, so a missing field reads as
// 0.
std::uint8_t U8(std::span<const std::uint8_t> b, std::size_t offset) {
    return Fits(b.size(), offset, 1) ? b[offset] : 0;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t offset) {
    return Fits(b.size(), offset, 2) ? vt::le::U16(b, offset) : 0;
}
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t offset) {
    return Fits(b.size(), offset, 2) ? vt::le::I16(b, offset) : 0;
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t offset) {
    return Fits(b.size(), offset, 4) ? vt::le::U32(b, offset) : 0;
}
float F32(std::span<const std::uint8_t> b, std::size_t offset) {
    return Fits(b.size(), offset, 4) ? vt::le::F32(b, offset) : 0.0f;
}
// Bits outside 0 to 7 read as clear.
bool Bit(std::span<const std::uint8_t> b, std::size_t offset, int bit) {
    return bit >= 0 && bit < 8 && ((U8(b, offset) >> bit) & 1) != 0;
}

void PutU8(std::span<std::uint8_t> b, std::size_t offset, std::uint8_t v) {
    if (Fits(b.size(), offset, 1)) b[offset] = v;
}
void PutU16(std::span<std::uint8_t> b, std::size_t offset, std::uint16_t v) {
    if (Fits(b.size(), offset, 2)) vt::le::PutU16(b, offset, v);
}
void PutU32(std::span<std::uint8_t> b, std::size_t offset, std::uint32_t v) {
    if (Fits(b.size(), offset, 4)) vt::le::PutU32(b, offset, v);
}
void PutF32(std::span<std::uint8_t> b, std::size_t offset, float v) {
    if (Fits(b.size(), offset, 4)) vt::le::PutF32(b, offset, v);
}
// An out-of-range bit or offset leaves the byte unchanged; otherwise only the one bit changes.
void PutBit(std::span<std::uint8_t> b, std::size_t offset, int bit, bool on) {
    if (bit < 0 || bit >= 8 || !Fits(b.size(), offset, 1)) return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    b[offset] = static_cast<std::uint8_t>(on ? (b[offset] | mask) : (b[offset] & ~mask));
}

}  // namespace setup_bytes

namespace {

using namespace setup_bytes;
using Bytes = std::span<const std::uint8_t>;

// Type 63 lays out its setup block exactly as type 56.
int LayoutType(int type) {
    return type == 63 ? 56 : type;
}

// Each table below maps ranges of type codes to the rule of one operation; the first row
// whose range holds the type wins, and a type in no row takes the table's last row.
template <typename Row, std::size_t N>
const Row& FindRow(const Row (&rows)[N], int type) {
    // Ranges are inclusive and rows are tried top to bottom, so a narrower row has to come before
    // the catch-all row. Type 200 falls to the closing row, whose range of -1 to INT_MAX holds it
    // anyway.
    for (const Row& r : rows)
        if (type >= r.first && type <= r.last) return r;
    return rows[N - 1];
}
constexpr int kAnyType = -1;  // `first` of a table's closing row: every type that no row lists

// ---- Channel slots --------------------------------------------------------------------------

struct FoldRow {
    int first, last;
    int slots;       // the type's channel slots
    int foldFrom;    // channels from this one on are folded back ...
    int foldDivide;  // ... as (channel - foldFrom) / foldDivide
};
// Type 12, channel 6 folds to (6 - 4) / 1 = 2. Type 59, channel 13 folds to (13 - 8) / 4 = 1. On
// the closing row nothing folds, because foldFrom is INT_MAX.
constexpr FoldRow kFoldRows[] = {
    {12, 15, 4, 4, 1}, {56, 56, 4, 4, 1},
    {60, 60, 4, 4, 1}, {65, 65, 4, 4, 1},
    {67, 69, 4, 4, 1}, {72, 72, 4, 4, 1},
    {81, 82, 4, 4, 1}, {84, 84, 4, 4, 1},
    {59, 59, 8, 8, 4}, {kAnyType, INT_MAX, 16, INT_MAX, 1},
};

// ---- Clock ----------------------------------------------------------------------------------

enum class ClockForm { kLoggerTime, kSeconds32 };
struct ClockRow {
    int first, last;
    ClockForm form;
    // Where the clock field starts in the block.
    std::size_t offset;
};
// Types 55 and 64 keep 32-bit seconds at 9 and 8. Every other type keeps a LoggerTime, at 4 by
// default.
constexpr ClockRow kClockRows[] = {
    {3, 3, ClockForm::kLoggerTime, 89},   {50, 50, ClockForm::kLoggerTime, 89},
    {7, 9, ClockForm::kLoggerTime, 12},   {49, 49, ClockForm::kLoggerTime, 12},
    {53, 53, ClockForm::kLoggerTime, 12}, {10, 10, ClockForm::kLoggerTime, 38},
    {58, 58, ClockForm::kLoggerTime, 38}, {61, 62, ClockForm::kLoggerTime, 38},
    {75, 75, ClockForm::kLoggerTime, 38}, {77, 77, ClockForm::kLoggerTime, 38},
    {11, 15, ClockForm::kLoggerTime, 46}, {56, 56, ClockForm::kLoggerTime, 46},
    {60, 60, ClockForm::kLoggerTime, 46}, {65, 69, ClockForm::kLoggerTime, 46},
    {72, 73, ClockForm::kLoggerTime, 46}, {81, 82, ClockForm::kLoggerTime, 46},
    {84, 84, ClockForm::kLoggerTime, 46}, {55, 55, ClockForm::kSeconds32, 9},
    {59, 59, ClockForm::kLoggerTime, 44}, {64, 64, ClockForm::kSeconds32, 8},
    {71, 71, ClockForm::kLoggerTime, 16}, {kAnyType, INT_MAX, ClockForm::kLoggerTime, 4},
};

// ---- Recording mode -------------------------------------------------------------------------

// A field value v gives mode min(v, 2), except for the types whose field holds 1 and 2 as
// themselves and anything else as 0, and the types that always record in mode 2.
enum class ModeMap { kClampToTwo, kOneOrTwoElseZero, kAlwaysTwo };
// When the second field (`altOffset`, `altShift`) is read instead of the first.
enum class ModeSelect { kNever, kSelectorIsOne, kSelectorNonzero };
struct ModeRow {
    int first, last;
    ModeMap map;
    std::size_t offset;
    // The field value is (byte >> shift) & mask, and the alternative field uses altShift with the
    // same mask.
    int shift;
    std::uint8_t mask;
    ModeSelect select = ModeSelect::kNever;
    std::size_t altOffset = 0;
    int altShift = 0;
};
// Type 12 with selector 1 reads bits 2 and 3 of byte 270; any other selector reads bits 0 and 1.
// Type 59 with any nonzero selector reads byte 1808. Types 14 and 15 take the whole byte, so a
// value of 200 gives mode 2.
constexpr ModeRow kModeRows[] = {
    {3, 3, ModeMap::kClampToTwo, 180, 0, 0x03},
    {50, 50, ModeMap::kClampToTwo, 180, 0, 0x03},
    {10, 10, ModeMap::kClampToTwo, 196, 0, 0x03},
    {58, 58, ModeMap::kClampToTwo, 196, 0, 0x03},
    {61, 62, ModeMap::kClampToTwo, 196, 0, 0x03},
    {11, 13, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {56, 56, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {60, 60, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {65, 69, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {72, 73, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {81, 82, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {84, 84, ModeMap::kClampToTwo, 270, 0, 0x03, ModeSelect::kSelectorIsOne, 270, 2},
    {14, 15, ModeMap::kClampToTwo, 270, 0, 0xFF},
    {59, 59, ModeMap::kClampToTwo, 208, 0, 0x03, ModeSelect::kSelectorNonzero, 1808, 0},
    {71, 71, ModeMap::kOneOrTwoElseZero, 27, 0, 0xFF},
    {75, 75, ModeMap::kClampToTwo, 100, 0, 0x03},
    {77, 77, ModeMap::kClampToTwo, 100, 0, 0x03},
    {7, 9, ModeMap::kAlwaysTwo, 0, 0, 0},
    {55, 55, ModeMap::kAlwaysTwo, 0, 0, 0},
    {63, 64, ModeMap::kAlwaysTwo, 0, 0, 0},
    {kAnyType, INT_MAX, ModeMap::kClampToTwo, 71, 0, 0x03},
};

// ---- Channel kind ---------------------------------------------------------------------------

enum class KindRule {
    kConst,        // `value`
    kSlotBit,      // bit of byte offset + step x slot (bitSlot0 for slot 0, else bitOther):
                   // `value` when set, 1 - `value` when clear
    kSlotByteIs,   // byte (offset for slot 0, else altOffset) equals `match`: 1, else 0
    kFirstSlot,    // 1 for slot 0, else 0
    kGroups,       // four channel groups of 32 bytes
    kNibble,       // low 3 bits of byte offset (altOffset with the flag) + step x slot
    kRecordSensor  // 1, or the sensor kind of the record's channel block
};
struct KindRow {
    int first, last;
    KindRule rule;
    int value = 0;
    std::size_t offset = 0;
    std::size_t altOffset = 0;
    std::size_t step = 0;
    int bitSlot0 = 0;
    int bitOther = 0;
    // kSlotByteIs compares the whole byte against match.
    std::uint8_t match = 0;
    std::uint8_t zeroKinds = 0;          // kNibble: bit t set = nibble value t gives kind 0
    bool countingFromExtension = false;  // kNibble: nibble 5 gives kind 2 or 3 by the extension
};
// Sets bit v for each listed value v: Nibbles({2, 3, 6}) is 0x4C.
constexpr std::uint8_t Nibbles(std::initializer_list<int> values) {
    std::uint8_t bits = 0;
    for (int v : values) bits = static_cast<std::uint8_t>(bits | (1u << v));
    return bits;
}
// Each builder fills only the fields its rule reads and leaves the rest 0.
constexpr KindRow ConstKind(int first, int last, int value) {
    KindRow r{first, last, KindRule::kConst};
    r.value = value;
    return r;
}
constexpr KindRow SlotBitKind(int first, int last, std::size_t offset, std::size_t step, int bitSlot0,
                              int bitOther, int whenSet) {
    KindRow r{first, last, KindRule::kSlotBit};
    r.offset = offset;
    r.step = step;
    r.bitSlot0 = bitSlot0;
    r.bitOther = bitOther;
    r.value = whenSet;
    return r;
}
constexpr KindRow SlotByteKind(int first, int last, std::size_t offsetSlot0, std::size_t offsetOther,
                               std::uint8_t match) {
    KindRow r{first, last, KindRule::kSlotByteIs};
    r.offset = offsetSlot0;
    r.altOffset = offsetOther;
    r.match = match;
    return r;
}
constexpr KindRow NibbleKind(int first, int last, std::size_t offset, std::size_t altOffset, std::size_t step,
                             std::uint8_t zeroKinds, bool countingFromExtension) {
    KindRow r{first, last, KindRule::kNibble};
    r.offset = offset;
    r.altOffset = altOffset;
    r.step = step;
    r.zeroKinds = zeroKinds;
    r.countingFromExtension = countingFromExtension;
    return r;
}
// The channel-type nibble of the binary-protocol types, with the counting kinds.
constexpr KindRow BinaryKind(int first, int last) {
    // Reads the low 3 bits at kChannelTypeOffset + slot. Values 2, 3 and 6 give kind 0, value 5
    // gives kind 2 or 3 from the extension channel bit, and 0, 1, 4 and 7 give kind 1.
    return NibbleKind(first, last, CSetupLayout::kChannelTypeOffset, 0, 1, Nibbles({2, 3, 6}), true);
}
// The closing row reads byte 71: bit 6 for slot 0, bit 7 for the other slots; a set bit gives 0
// and a clear bit gives 1. Types 81, 82 and 84 have no counting kind, so nibble 5 gives 0. Type 49
// gives 1 when byte 88 (slot 0) or byte 87 (other slots) is 34.
constexpr KindRow kKindRows[] = {
    SlotBitKind(3, 3, 22, 1, 4, 4, 1),
    SlotBitKind(50, 50, 22, 1, 4, 4, 1),
    ConstKind(7, 7, 0),
    ConstKind(9, 9, 0),
    ConstKind(58, 58, 0),
    ConstKind(71, 71, 0),
    ConstKind(8, 8, 1),
    ConstKind(53, 53, 1),
    ConstKind(75, 75, 1),
    ConstKind(77, 77, 1),
    {10, 10, KindRule::kGroups},
    {61, 62, KindRule::kGroups},
    BinaryKind(11, 15),
    BinaryKind(56, 56),
    BinaryKind(60, 60),
    BinaryKind(65, 69),
    BinaryKind(72, 73),
    NibbleKind(81, 82, CSetupLayout::kChannelTypeOffset, 0, 1, Nibbles({2, 3, 5, 6}), false),
    NibbleKind(84, 84, CSetupLayout::kChannelTypeOffset, 0, 1, Nibbles({2, 3, 5, 6}), false),
    SlotBitKind(48, 48, 71, 0, 6, 6, 0),
    SlotByteKind(49, 49, 88, 87, 34),
    {55, 55, KindRule::kFirstSlot},
    {64, 64, KindRule::kFirstSlot},
    NibbleKind(59, 59, 256, 1856, 84, Nibbles({3, 5, 6}), false),
    {96, 99, KindRule::kRecordSensor},
    {112, 113, KindRule::kRecordSensor},
    {128, 128, KindRule::kRecordSensor},
    SlotBitKind(kAnyType, INT_MAX, 71, 0, 6, 7, 0),
};

// Channel groups of types 10, 61 and 62: group g at 256 + 32g, its kind byte first and its
// channel count next.
constexpr std::size_t kGroupBase = 256;
constexpr std::size_t kGroupSize = 32;
constexpr int kGroups = 4;

// The channel-type nibble value of the counting kinds.
constexpr int kCountingNibble = 5;

// ---- Channel-kind writes --------------------------------------------------------------------

enum class KindWrite { kNone, kWithExtension, kPlain };
struct KindWriteRow {
    int first, last;
    // kWithExtension writes the counting kinds as nibble 5 plus the extension channel bit. kPlain
    // has no counting nibble, and kNone types are never written.
    KindWrite write;
};
constexpr KindWriteRow kKindWriteRows[] = {
    {11, 15, KindWrite::kWithExtension}, {56, 56, KindWrite::kWithExtension},
    {60, 60, KindWrite::kWithExtension}, {65, 69, KindWrite::kWithExtension},
    {72, 73, KindWrite::kWithExtension}, {81, 82, KindWrite::kPlain},
    {84, 84, KindWrite::kPlain},         {kAnyType, INT_MAX, KindWrite::kNone},
};

// ---- Scaling --------------------------------------------------------------------------------

enum class ScaleRule {
    kFields,      // numerator, denominator and offset read at the row's offsets
    kConst,       // numerator and denominator as given
    kTimed,       // types 10, 61, 62: the interval of the block for the plain kinds
    kSetByte54,   // types 11, 66, 73
    kPairChoice,  // the binary-protocol types with a second scaling pair
    kRate49,
    kRate53,
    kPipe,      // a pipe diameter at `numOffset`; the other channels at 10000 / 102
    kFloats59,  // float factor and offset in the type's channel records
};
struct ScaleRow {
    int first, last;
    ScaleRule rule;
    // Slot s's field is at offset + step x s; a step of 0 gives one field shared by every slot.
    std::size_t numOffset = 0, numStep = 0;
    std::size_t denOffset = 0, denStep = 0;
    std::size_t offOffset = 0, offStep = 0;
    bool hasOffset = false;
    std::uint16_t num = 0, den = 0;
};
constexpr ScaleRow Fields(int first, int last, std::size_t num, std::size_t den, std::size_t step) {
    ScaleRow r{first, last, ScaleRule::kFields};
    r.numOffset = num;
    r.numStep = step;
    r.denOffset = den;
    r.denStep = step;
    return r;
}
constexpr ScaleRow FieldsWithOffset(int first, int last, std::size_t num, std::size_t den, std::size_t step,
                                    std::size_t off, std::size_t offStep) {
    ScaleRow r = Fields(first, last, num, den, step);
    r.offOffset = off;
    r.offStep = offStep;
    r.hasOffset = true;
    return r;
}
constexpr ScaleRow ConstScale(int first, int last, std::uint16_t num, std::uint16_t den) {
    ScaleRow r{first, last, ScaleRule::kConst};
    r.num = num;
    r.den = den;
    return r;
}
constexpr ScaleRow Pipe(int first, int last, std::size_t diameter, std::size_t off) {
    ScaleRow r{first, last, ScaleRule::kPipe};
    r.numOffset = diameter;
    r.offOffset = off;
    return r;
}
// Types 3 and 50 read the numerator at 40 + 4s, the denominator at 42 + 4s and a signed offset at
// 68 + 2s. The closing row reads 16 + 4s, 18 + 4s and 24 + 2s. Type 8 is always 900/1, and type 71
// always 1/1.
constexpr ScaleRow kScaleRows[] = {
    FieldsWithOffset(3, 3, 40, 42, 4, 68, 2),
    FieldsWithOffset(50, 50, 40, 42, 4, 68, 2),
    Fields(7, 7, 34, 36, 0),
    Fields(9, 9, 34, 36, 0),
    ConstScale(8, 8, 900, 1),
    {10, 10, ScaleRule::kTimed},
    {61, 62, ScaleRule::kTimed},
    {11, 11, ScaleRule::kSetByte54},
    {66, 66, ScaleRule::kSetByte54},
    {73, 73, ScaleRule::kSetByte54},
    {12, 13, ScaleRule::kPairChoice},
    {56, 56, ScaleRule::kPairChoice},
    {60, 60, ScaleRule::kPairChoice},
    {65, 65, ScaleRule::kPairChoice},
    {67, 69, ScaleRule::kPairChoice},
    {72, 72, ScaleRule::kPairChoice},
    {81, 82, ScaleRule::kPairChoice},
    {84, 84, ScaleRule::kPairChoice},
    Fields(14, 15, 72, 74, 4),
    Fields(48, 48, 16, 18, 0),
    {49, 49, ScaleRule::kRate49},
    {53, 53, ScaleRule::kRate53},
    Pipe(55, 55, 21, 27),
    Fields(58, 58, 258, 260, 18),
    {59, 59, ScaleRule::kFloats59},
    Pipe(64, 64, 28, 40),
    ConstScale(71, 71, 1, 1),
    FieldsWithOffset(96, 99, 20, 18, 0, 22, 0),
    FieldsWithOffset(112, 112, 20, 18, 0, 22, 0),
    FieldsWithOffset(128, 128, 20, 18, 0, 22, 0),
    FieldsWithOffset(113, 113, 22, 20, 0, 24, 0),
    FieldsWithOffset(kAnyType, INT_MAX, 16, 18, 4, 24, 2),
};

// ---- Enable map -----------------------------------------------------------------------------

enum class EnableRule {
    kSlotBit,  // j below `limit` and bit `bit` of byte offset + step x j
    kFirst,    // the first `limit` channels
    kFirst49,  // channel 0, and channel 1 for an 'R' logger
    kWords,    // bit j mod 8 of the word at 258 + 32 x (j / 8)
    kPairs,    // channel flag bytes: the enable bit of 0..3, the pair bit for 4 on
    kSlots59,
};
struct EnableRow {
    int first, last;
    EnableRule rule;
    std::size_t offset = 0;
    std::size_t step = 0;
    int bit = 0;
    int limit = 0;
    bool honoursFlag = false;  // kPairs: the flag picks the alternative map
};
// Type 58 reads bit 7 of 257 + 18j for its first 8 channels. Types 75 and 77 read bit 7 of 46 + 2j
// with no limit. The closing row enables channels 0 and 1 by bit 0 of bytes 2 and 3.
constexpr EnableRow kEnableRows[] = {
    {3, 3, EnableRule::kSlotBit, 22, 1, 0, 7},
    {50, 50, EnableRule::kSlotBit, 22, 1, 0, 7},
    {4, 9, EnableRule::kFirst, 0, 0, 0, 1},
    {53, 53, EnableRule::kFirst, 0, 0, 0, 1},
    {71, 71, EnableRule::kFirst, 0, 0, 0, 1},
    {55, 55, EnableRule::kFirst, 0, 0, 0, 2},
    {64, 64, EnableRule::kFirst, 0, 0, 0, 2},
    {10, 10, EnableRule::kWords},
    {61, 62, EnableRule::kWords},
    {11, 13, EnableRule::kPairs, 0, 0, 0, 0, true},
    {56, 56, EnableRule::kPairs, 0, 0, 0, 0, true},
    {60, 60, EnableRule::kPairs, 0, 0, 0, 0, true},
    {65, 69, EnableRule::kPairs, 0, 0, 0, 0, true},
    {72, 73, EnableRule::kPairs, 0, 0, 0, 0, true},
    {81, 82, EnableRule::kPairs, 0, 0, 0, 0, true},
    {84, 84, EnableRule::kPairs, 0, 0, 0, 0, true},
    {14, 15, EnableRule::kPairs},
    {48, 48, EnableRule::kSlotBit, 2, 1, 0, 1},
    {49, 49, EnableRule::kFirst49},
    {58, 58, EnableRule::kSlotBit, 257, 18, 7, 8},
    {59, 59, EnableRule::kSlots59},
    {75, 75, EnableRule::kSlotBit, 46, 2, 7, INT_MAX},
    {77, 77, EnableRule::kSlotBit, 46, 2, 7, INT_MAX},
    {kAnyType, INT_MAX, EnableRule::kSlotBit, 2, 1, 0, 2},
};

constexpr std::size_t kChannelFlags = CSetupLayout::kChannelFlagsOffset;
constexpr int kEnableBit = CSetupLayout::kEnableBit;
constexpr int kAltEnableBit = CSetupLayout::kAltEnableBit;
constexpr int kPairEnableBit = CSetupLayout::kPairEnableBit;

// Type 59 keeps 84-byte channel records at 256 for the normal set and at 1856 for the
// alternative set.
constexpr std::size_t kRecords59 = 256;
constexpr std::size_t kAltRecords59 = 1856;
// Slot s's record starts at its base + 84s. Within it, the enable bits are at 33 and the float
// factor and offset at 36 and 44.
constexpr std::size_t kRecordSize59 = 84;
constexpr std::size_t kEnable59 = 33;
constexpr std::size_t kFactor59 = 36;
constexpr std::size_t kOffset59 = 44;
constexpr int kSlots59 = 8;

// ---- Rules ----------------------------------------------------------------------------------

bool ExtensionValid(Bytes block) {
    return Bit(block, CSetupLayout::kExtensionValidOffset, 0);
}

// Adds up the group channel counts until they pass the slot. With counts 2, 3, 0, 1, slots 0 and 1
// are in group 0, slots 2 to 4 in group 1, and slot 5 in group 3; slot 6 and later give 0. A group
// kind byte of 1 gives 1, anything else 0.
int GroupKind(Bytes block, int slot) {
    int running = 0;
    for (int g = 0; g < kGroups; ++g) {
        running += U8(block, At(kGroupBase + 1, kGroupSize, g));
        if (running > slot) return U8(block, At(kGroupBase, kGroupSize, g)) == 1 ? 1 : 0;
    }
    return 0;
}

int KindFromNibble(const KindRow& row, Bytes block, int channel, int slot, int flag) {
    // The flag picks altOffset only for rows that have one, which here is type 59.
    const std::size_t base = flag != 0 && row.altOffset != 0 ? row.altOffset : row.offset;
    const int t = U8(block, At(base, row.step, slot)) & 7;
    // The counting kind reads as 0 without a valid extension. Otherwise it reads the extension
    // channel bit by the unfolded channel number, not the slot.
    if (row.countingFromExtension && t == kCountingNibble) {
        if (!ExtensionValid(block)) return 0;
        return Bit(block, CSetupLayout::kExtensionChannelBitsOffset, channel) ? 3 : 2;
    }
    return (row.zeroKinds >> t) & 1 ? 0 : 1;
}

// A null record counts as kind 1. The slot's sensor-kind byte, read as signed, gives 1 for 0 or 1
// and 0 for any other value.
int RecordSensorKind(const LoggerSetupRecord* record, int slot) {
    if (!record) return 1;
    const auto kind = static_cast<std::int8_t>(
        record->bytes[At(LoggerSetupRecord::kChannelBlocks, ChannelRecord::kSize, slot) +
                      ChannelRecord::sensorKind]);
    return kind < 0 || kind > 1 ? 0 : 1;
}

int Kind(int type, Bytes block, int channel, int flag, const LoggerSetupRecord* record) {
    // FoldChannel maps the type again, which changes nothing because the caller has already mapped
    // it.
    const int slot = CSetupLayout::FoldChannel(type, channel);
    const KindRow& row = FindRow(kKindRows, type);
    switch (row.rule) {
        case KindRule::kConst: return row.value;
        case KindRule::kSlotBit: {
            const bool set =
                Bit(block, At(row.offset, row.step, slot), slot == 0 ? row.bitSlot0 : row.bitOther);
            return set ? row.value : 1 - row.value;
        }
        case KindRule::kSlotByteIs:
            return U8(block, slot == 0 ? row.offset : row.altOffset) == row.match ? 1 : 0;
        case KindRule::kFirstSlot: return slot == 0 ? 1 : 0;
        case KindRule::kGroups: return GroupKind(block, slot);
        case KindRule::kNibble: return KindFromNibble(row, block, channel, slot, flag);
        case KindRule::kRecordSensor: return RecordSensorKind(record, slot);
    }
    return 0;
}

// The integer rules fill num, den and off. Type 59 sets floatsSet and gives its factor and offset
// directly.
struct Scaling {
    std::uint16_t num = 0;
    std::uint16_t den = 0;
    std::int16_t off = 0;
    bool floatsSet = false;  // type 59 gives its factor and offset as floats directly
    float factor = 0.0f;
    float floatOffset = 0.0f;
};

// The interval rate of types 49 and 53: bit 7 of byte 20 marks seconds in its low 7 bits,
// else the byte counts minutes.
std::uint16_t RateFromByte20(Bytes block) {
    // 0x85 gives 5 seconds, and 0x0A gives 10 minutes, which is 600.
    const std::uint8_t b = U8(block, 20);
    return static_cast<std::uint16_t>((b & 0x80) != 0 ? (b & 0x7F) : b * 60);
}

// A little-endian word from the setup record, read only by the type-49 rate rule.
std::uint16_t RecordU16(const LoggerSetupRecord& record, std::size_t offset) {
    return vt::le::U16(record.Span(), offset);
}

// The pulses per unit of a pipe of diameter d: 1000000 / (pi (d/2)^2), truncated. A diameter
// whose result does not fit 16 bits (0, a tiny or a non-finite value) leaves the numerator 0.
std::uint16_t PipeNumerator(float diameter) {
    // A diameter of 100 gives r 50, an area of 7853.98 and 127.32, so 127. A diameter of 10 gives
    // 12732. A diameter of 0 gives infinity, so 0. A NaN fails both comparisons and also gives 0.
    const double r = diameter * 0.5;
    const double q = 1000000.0 / (r * r * 3.14159265359);
    return q >= 0.0 && q < 65536.0 ? static_cast<std::uint16_t>(q) : 0;
}

Scaling Scale(int type, Bytes block, int channel, const LoggerSetupRecord* record, int flag) {
    const int slot = CSetupLayout::FoldChannel(type, channel);
    const ScaleRow& row = FindRow(kScaleRows, type);
    Scaling s;
    // Reads one numerator and denominator pair for the slot, at base + step x slot.
    auto fields = [&](std::size_t numBase, std::size_t denBase, std::size_t step) {
        s.num = U16(block, At(numBase, step, slot));
        s.den = U16(block, At(denBase, step, slot));
    };
    switch (row.rule) {
        case ScaleRule::kFields:
            s.num = U16(block, At(row.numOffset, row.numStep, slot));
            s.den = U16(block, At(row.denOffset, row.denStep, slot));
            if (row.hasOffset) s.off = I16(block, At(row.offOffset, row.offStep, slot));
            break;
        case ScaleRule::kConst:
            s.num = row.num;
            s.den = row.den;
            break;
        case ScaleRule::kTimed: {
            const int kind = Kind(type, block, channel, flag, nullptr);
            // Bytes 14, 15 and 16 hold seconds, minutes and hours: 0, 30, 1 gives 5400. Twenty
            // hours (72000) wraps to 6464. Kinds 0, 2 and 3 get 1/1.
            const unsigned interval = U8(block, 16) * 3600u + U8(block, 15) * 60u + U8(block, 14);
            s.num = static_cast<std::uint16_t>(kind == 1 || kind > 3 ? interval % 65536u : 1u);
            s.den = 1;
            break;
        }
        case ScaleRule::kSetByte54:
            // When byte 54 is 7, kind-0 channels are 1/1; all other cases read the first pair at
            // 72/74.
            if (U8(block, 54) == 7 && Kind(type, block, channel, flag, nullptr) == 0) {
                s.num = s.den = 1;
            } else {
                fields(72, 74, 4);
            }
            break;
        case ScaleRule::kPairChoice:
            // The first pair is used only for an unfolded channel with flag 0. Channel 5 folds to
            // slot 1 and reads the second pair at 92/94.
            if (channel == slot && flag == 0)
                fields(72, 74, 4);
            else
                fields(88, 90, 4);
            break;
        case ScaleRule::kRate49: {
            s.num = RateFromByte20(block);
            s.den = 1;
            // Without a record, only the byte-20 rate is given.
            if (!record) break;
            const std::uint8_t kindByte = U8(block, 56);
            // A kind byte 'I' with byte 21 nonzero, or 'R' or 'S' on slot 0, takes record words
            // 16/18. 'R' on slot 1 with byte 87 equal to 18 takes words 20/22.
            if ((kindByte == 'I' && U8(block, 21) != 0) ||
                ((kindByte == 'R' || kindByte == 'S') && slot == 0)) {
                s.num = RecordU16(*record, 16);
                s.den = RecordU16(*record, 18);
            } else if (kindByte == 'R' && slot == 1 && U8(block, 87) == 18) {
                s.num = RecordU16(*record, 20);
                s.den = RecordU16(*record, 22);
            }
            break;
        }
        case ScaleRule::kRate53:
            // Kind byte 'I' with byte 21 nonzero reads the block words at 31/33; anything else
            // uses the byte-20 rate.
            if (U8(block, 56) == 'I' && U8(block, 21) != 0) {
                s.num = U16(block, 31);
                s.den = U16(block, 33);
            } else {
                s.num = RateFromByte20(block);
                s.den = 1;
            }
            break;
        case ScaleRule::kPipe:
            if (slot == 0) {
                s.num = PipeNumerator(F32(block, row.numOffset));
                s.den = 1;
            } else {
                s.num = 10000;
                s.den = 102;
                // Every slot after 0 shares the single offset at offOffset, which is not stepped
                // by slot.
                s.off = I16(block, row.offOffset);
            }
            break;
        case ScaleRule::kFloats59: {
            // The flag picks the alternative record set at 1856.
            const std::size_t record59 = At(flag != 0 ? kAltRecords59 : kRecords59, kRecordSize59, slot);
            s.floatsSet = true;
            s.factor = F32(block, record59 + kFactor59);
            s.floatOffset = F32(block, record59 + kOffset59);
            break;
        }
    }
    return s;
}

bool EnabledByRule(const EnableRow& row, Bytes block, std::span<const std::uint8_t> out, int j, int flag) {
    switch (row.rule) {
        case EnableRule::kSlotBit: return j < row.limit && Bit(block, At(row.offset, row.step, j), row.bit);
        case EnableRule::kFirst: return j < row.limit;
        case EnableRule::kFirst49: return j == 0 || (j == 1 && U8(block, 56) == 'R');
        // Channel 10 reads the word at 258 + 32 = 290, bit 2.
        case EnableRule::kWords: return ((U16(block, At(258, 32, j / 8)) >> (j % 8)) & 1) != 0;
        case EnableRule::kPairs:
            // With a flag, rows that honour it enable only channels 0 to 3, by their alternative
            // bits. Otherwise channel 5 reads the pair bit of channel 1's flag byte.
            if (row.honoursFlag && flag != 0)
                return j < 4 && Bit(block, At(kChannelFlags, 2, j), kAltEnableBit);
            if (j < 4) return Bit(block, At(kChannelFlags, 2, j), kEnableBit);
            return Bit(block, At(kChannelFlags, 2, j % 4), kPairEnableBit);
        case EnableRule::kSlots59: {
            if (j < kSlots59) {
                const std::size_t base = flag != 0 ? kAltRecords59 : kRecords59;
                return Bit(block, At(base, kRecordSize59, j) + kEnable59, 0);
            }
            // Channel 13 gives s = 1 and mask 0x20 in the normal record's word at 256 + 84 + 33.
            // The channel also needs out[1] equal to 1, and out[1] is already filled because s is
            // always below j.
            const int s = CSetupLayout::FoldChannel(59, j);
            const unsigned mask = 0x10u << ((j - kSlots59) % 4);
            return (U16(block, At(kRecords59, kRecordSize59, s) + kEnable59) & mask) != 0 && out[s] == 1;
        }
    }
    return false;
}

}  // namespace

// Always returns a valid slot: a negative or too-large slot becomes 0, so channel 20 on the
// closing row gives 0.
int CSetupLayout::FoldChannel(int type, int channel) {
    const FoldRow& row = FindRow(kFoldRows, LayoutType(type));
    int slot = channel >= row.foldFrom ? (channel - row.foldFrom) / row.foldDivide : channel;
    return slot >= 0 && slot < row.slots ? slot : 0;
}

// Returns whether the clock field lies inside the span. *seconds, when given, is written even when
// it does not, and is then 0.
bool CSetupLayout::ReadClockSeconds(std::span<const std::uint8_t> block, int type, std::int64_t* seconds) {
    const ClockRow& row = FindRow(kClockRows, LayoutType(type));
    std::int64_t value = 0;
    bool inside = false;
    switch (row.form) {
        case ClockForm::kLoggerTime:
            inside = Fits(block.size(), row.offset, LoggerTime::kSize);
            if (inside) value = CSiteIdCodec::LoggerTimeToSeconds(LoggerTime::FromBytes(block, row.offset));
            break;
        case ClockForm::kSeconds32:
            inside = Fits(block.size(), row.offset, 4);
            value = U32(block, row.offset);
            break;
    }
    if (seconds) *seconds = value;
    return inside;
}

int CSetupLayout::GetRecordingMode(std::span<const std::uint8_t> block, int type, int selector) {
    const ModeRow& row = FindRow(kModeRows, LayoutType(type));
    // kAlwaysTwo rows read no byte at all.
    if (row.map == ModeMap::kAlwaysTwo) return 2;
    const bool alt = (row.select == ModeSelect::kSelectorIsOne && selector == 1) ||
                     (row.select == ModeSelect::kSelectorNonzero && selector != 0);
    const int value =
        (U8(block, alt ? row.altOffset : row.offset) >> (alt ? row.altShift : row.shift)) & row.mask;
    if (row.map == ModeMap::kOneOrTwoElseZero) return value == 1 || value == 2 ? value : 0;
    return std::min(value, 2);
}

int CSetupLayout::GetChannelKind(int type, std::span<const std::uint8_t> block, int channel, int flag,
                                 const LoggerSetupRecord* record) {
    return Kind(LayoutType(type), block, channel, flag, record);
}

// Keeps bits 3 to 7 of the slot's channel-type byte, so adding bits equals OR; byte 0x09 with kind
// 3 becomes 0x0D. For a kWithExtension type with a valid extension, kinds 0 to 3 read back
// unchanged. PutBit drops channel bits 8 and above.
void CSetupLayout::SetChannelKind(int kind, int type, std::span<std::uint8_t> block, int channel) {
    type = LayoutType(type);
    const KindWrite write = FindRow(kKindWriteRows, type).write;
    if (write == KindWrite::kNone) return;
    const std::size_t at = At(kChannelTypeOffset, 1, FoldChannel(type, channel));
    const auto p = static_cast<std::uint8_t>(U8(block, at) & ~7u);
    std::uint8_t bits = 6;
    if (kind == 1) {
        bits = 1;
    } else if (write == KindWrite::kWithExtension && (kind == 2 || kind == 3)) {
        bits = kCountingNibble;
        if (ExtensionValid(block)) PutBit(block, kExtensionChannelBitsOffset, channel, kind == 3);
    }
    PutU8(block, at, static_cast<std::uint8_t>(p + bits));
}

void CSetupLayout::GetChannelScaling(int type, std::span<const std::uint8_t> block, std::uint16_t* numerator,
                                     std::uint16_t* denominator, std::int16_t* offset, float* factor,
                                     float* floatOffset, int channel, const LoggerSetupRecord* record,
                                     int flag) {
    const Scaling s = Scale(LayoutType(type), block, channel, record, flag);
    if (numerator) *numerator = s.num;
    if (denominator) *denominator = s.den;
    if (offset) *offset = s.off;
    if (s.floatsSet) {
        if (factor) *factor = s.factor;
        if (floatOffset) *floatOffset = s.floatOffset;
        return;
    }
    if (factor) *factor = s.den == 0 ? static_cast<float>(s.num) : static_cast<float>(s.num) / s.den;
    if (floatOffset) *floatOffset = s.off;
}

// Writes one 0 or 1 entry per byte of out, in index order because type 59 reads earlier entries,
// and returns the count of 1s.
int CSetupLayout::GetChannelEnableMap(int type, std::span<const std::uint8_t> block,
                                      std::span<std::uint8_t> out, int flag) {
    const EnableRow& row = FindRow(kEnableRows, LayoutType(type));
    int enabled = 0;
    const int count = static_cast<int>(std::min<std::size_t>(out.size(), INT_MAX));
    for (int j = 0; j < count; ++j) {
        out[j] = 0;
        out[j] = EnabledByRule(row, block, out, j, flag) ? 1 : 0;
        enabled += out[j];
    }
    return enabled;
}
