/*
 * Builds, loads and repairs the fixed-size logger setup record as raw little-endian bytes at known
 * offsets. Defaults come from a LoggerSetupDefaults value, which SuiteSetupDefaults fills from the
 * suite's configuration and word table. Each entry point therefore has an overload that takes
 * explicit defaults. SetLayoutDefaults writes the defaults of any stored layout version, and the
 * current record reuses it; LoadSetupRecordDefaults may then lay a saved record from a file over
 * them. ReadLoggerSetup reads a record from the store, fixing up current ones and handing older
 * layouts to the upgrade.
 */
#include "suite/logger_setup_record.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "suite/file_helpers.h"
#include "suite/logger_setup_upgrade.h"
#include "suite/logger_type_table.h"
#include "suite/record_store.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace le = vt::le;
using R = LoggerSetupRecord;

std::int32_t LoggerSetupDefaults::Tomorrow() const {
    // Floor division, so a negative time rounds down to its day. Example: now 90000 gives day 1
    // and returns 172800; now -10 gives day -1 and returns 0.
    std::int64_t day = now / 86400;
    if (now < 0 && now % 86400 != 0) --day;
    return static_cast<std::int32_t>((day + 1) * 86400);
}

LoggerSetupDefaults SuiteSetupDefaults() {
    LoggerSetupDefaults d;
    // With no configuration or word table, the struct's own defaults stay.
    if (g_suiteConfig != nullptr) {
        const SuiteConfigRecord& cfg = g_suiteConfig->GetRecord();
        d.loggerType = cfg.U8(SuiteConfigRecord::defaultLoggerType);
        // The second byte of the configuration's first legacy port choice.
        d.baudCode = cfg.Span(SuiteConfigRecord::portChoiceLegacyA)[1];
        d.newLoggerText = std::string(cfg.Text(SuiteConfigRecord::newLoggerText));
        d.letters[0] = cfg.Span(SuiteConfigRecord::newLoggerLetters)[0];
        d.letters[1] = cfg.Span(SuiteConfigRecord::newLoggerLetters)[1];
        d.now = g_suiteConfig->GetLoggerNow(nullptr);
        d.configFolder = g_suiteConfig->GetWorkingFolder();
        d.defaultPipeSize = g_suiteConfig->GetDefaultPipeSize();
    }
    if (g_wordTable != nullptr) {
        d.channel0Name = g_wordTable->GetWordString(60);
        d.channelName = g_wordTable->GetWordString(61);
    }
    return d;
}

namespace logger_setup_upgrade {

// Answers nullptr for a version not in kLayouts.
const Layout* FindLayout(int version) {
    for (const Layout& layout : kLayouts) {
        if (layout.version == version) return &layout;
    }
    return nullptr;
}

void SetLayoutDefaults(const Layout& layout, std::span<std::uint8_t> b, const LoggerSetupDefaults& d) {
    // Fields at R:: offsets are written for every layout; layout fields given as kNone are
    // skipped.
    b[R::kTypeCode] = d.loggerType;
    std::memcpy(b.data() + R::kLoggerId, "       ", 8);  // seven blanks and a zero
    b[R::kBaudCode] = d.baudCode;
    b[R::kConnectionType] = 1;
    le::PutI32(b, R::kSetting62, 1);
    le::PutI32(b, R::kSetting66, 1);
    if (layout.value74 != kNone) le::PutF32(b, static_cast<std::size_t>(layout.value74), 1.0f);
    if (layout.startTime != kNone) {
        le::PutI32(b, static_cast<std::size_t>(layout.startTime), d.Tomorrow());
        // The start time is the start of the next day on the logger clock, followed by an int32 of
        // 86400 seconds.
        le::PutI32(b, static_cast<std::size_t>(layout.startTime) + 4, 86400);
    }

    // First flag group 0, fourth 1; second and third 1 only in layouts 210 to 230.
    const bool middleFlagsSet = layout.version >= 210 && layout.version <= 230;
    const std::uint8_t flagDefaults[4] = {0, middleFlagsSet ? std::uint8_t{1} : std::uint8_t{0},
                                          middleFlagsSet ? std::uint8_t{1} : std::uint8_t{0}, 1};
    for (int g = 0; g < 4; ++g) {
        if (layout.flags[g] == kNone) continue;
        // Each present group gets flagCount bytes of its default value.
        std::memset(b.data() + layout.flags[g], flagDefaults[g], static_cast<std::size_t>(layout.flagCount));
    }

    const bool current = layout.version == R::kVersion;
    const bool ownChannel0 = layout.version >= 250;  // before 250 channel 0 is like the others
    for (int i = 0; i < layout.channelCount; ++i) {
        const bool first = i == 0 && ownChannel0;
        // Channel blocks lie ChannelRecord::kSize apart from layout.channelBlocks; channel 3
        // starts at channelBlocks + 3 x kSize.
        const std::size_t block = static_cast<std::size_t>(layout.channelBlocks) +
                                  static_cast<std::size_t>(i) * ChannelRecord::kSize;
        b[block + ChannelRecord::calibrated] = 1;
        le::PutF32(b, block + ChannelRecord::multiplier, 1.0f);
        // From layout 250 channel 0 differs: scale 0.1, sensor kind 2, word 60 as its name and
        // unit code 1. The others get scale 1.0, word 61 and code 2.
        le::PutF32(b, block + ChannelRecord::scale, first ? 0.1f : 1.0f);
        if (first) b[block + ChannelRecord::sensorKind] = 2;
        if (current) le::PutI32(b, block + ChannelRecord::optionMode, 1);

        if (layout.names != kNone) {
            const std::size_t name =
                static_cast<std::size_t>(layout.names) + static_cast<std::size_t>(i) * R::kChannelNameSize;
            le::PutText(b, name, R::kChannelNameText, first ? d.channel0Name : d.channelName);
            le::PutI16(b, name + R::kChannelNameText, first ? 1 : 2);
        }
        if (layout.units != kNone) {
            const std::size_t units =
                static_cast<std::size_t>(layout.units) + static_cast<std::size_t>(i) * R::kUnitsBlockSize;
            le::PutF32(b, units + 30, 1.0f);
        }
    }
    if (layout.polling != kNone) {
        le::PutText(b, static_cast<std::size_t>(layout.polling) + R::kPollingName, 20, d.newLoggerText);
    }
    if (current) {
        le::PutI32(b, R::kChannelBlocks296 + 252, 7200);
        le::PutI32(b, R::kChannelBlocks296 + 256, 10800);
    }
}

}  // namespace logger_setup_upgrade

void SetSetupRecordDefaults(LoggerSetupRecord& record, const LoggerSetupDefaults& d) {
    // Zeroed first, so every field that neither default writer sets is 0.
    record.bytes.fill(0);
    const std::span<std::uint8_t> b = record.Span();
    // Requires kLayouts to hold an entry for kVersion, since the found layout is dereferenced
    // directly.
    logger_setup_upgrade::SetLayoutDefaults(*logger_setup_upgrade::FindLayout(R::kVersion), b, d);
    le::PutI16(b, R::kSetting11578, 1);
    le::PutI16(b, R::kSetting11580, 1);
    b[R::kLetter1] = d.letters[0];
    b[R::kLetter2] = d.letters[1];
    le::PutI32(b, R::kInterval12332, 86400);
    le::PutI32(b, R::kSetting12404, 7);
    std::memcpy(b.data() + R::kDigits, "000", 3);
    le::PutF32(b, R::kPipeSize, 100.0f);
    b[R::kDigit0] = '0';
    b[R::kDigit1] = '1';
}

void SetSetupRecordDefaults(LoggerSetupRecord& record) {
    SetSetupRecordDefaults(record, SuiteSetupDefaults());
}

void LoadSetupRecordDefaults(LoggerSetupRecord& record, const LoggerSetupDefaults& d) {
    // Defaults come first, so a missing or short file leaves a complete default record.
    SetSetupRecordDefaults(record, d);
    const std::string path =
        d.configFolder.empty() ? std::string("defloctn.cfg") : vt::path::Join(d.configFolder, "defloctn.cfg");
    // The read goes to a separate buffer, so a partial read never reaches the record; only a full
    // 12,476-byte read is copied over.
    std::vector<std::uint8_t> stored(R::kSize, 0);
    // A missing file is the usual case: it is not opened at all, so no open is retried.
    CRecordFile file;
    if (FileExists(path.c_str()) &&
        file.ReadRecord(path.c_str(), 112, 0, stored.data(), 1, static_cast<std::int32_t>(R::kSize), 1) ==
            static_cast<std::int32_t>(R::kSize)) {
        std::memcpy(record.bytes.data(), stored.data(), R::kSize);
    }
}

void LoadSetupRecordDefaults(LoggerSetupRecord& record) {
    LoadSetupRecordDefaults(record, SuiteSetupDefaults());
}

namespace {

// One field that the check of a channel's sensor options resets.
struct OptionReset {
    std::uint8_t offset;
    std::uint8_t width;  // 1 or 4
    // Written as one byte when width is 1, and as a little-endian int32 when it is 4.
    std::int32_t value;
};

// The option fields of one group of sensor kinds: kept when the option mode is 1 and the sign
// rule is 0 to 4, otherwise reset.
struct OptionRule {
    std::uint8_t modeOffset;
    std::uint8_t signOffset;
    // Only the first resetCount entries are used.
    OptionReset resets[9];
    int resetCount;
};

constexpr OptionRule kPipeRule = {
    ChannelRecord::pipeMode,
    ChannelRecord::pipeSign,
    {{85, 1, 0}, {86, 1, 0}, {87, 1, 0}, {80, 4, 1}, {88, 1, 0}, {84, 1, 0}, {89, 1, 0}, {78, 1, 0}},
    8};
constexpr OptionRule kFullScaleRule = {ChannelRecord::fullScaleMode,
                                       ChannelRecord::fullScaleSign,
                                       {{63, 1, 0},
                                        {64, 1, 0},
                                        {65, 1, 0},
                                        {66, 1, 0},
                                        {62, 1, 1},
                                        {68, 4, 0},
                                        {67, 1, 0},
                                        {58, 4, 1},
                                        {56, 1, 0}},
                                       9};
constexpr OptionRule kScaleRule = {
    ChannelRecord::optionMode,
    ChannelRecord::signRule,
    {{67, 1, 0}, {68, 1, 0}, {69, 1, 0}, {66, 1, 0}, {70, 1, 0}, {71, 1, 0}, {62, 4, 1}, {60, 1, 0}},
    8};

// Compile-time proof that no reset writes past the channel record and that no rule counts more
// entries than its array holds.
constexpr bool ResetsFit(const OptionRule& rule) {
    for (int i = 0; i < rule.resetCount; ++i) {
        if (rule.resets[i].offset + rule.resets[i].width > ChannelRecord::kSize) return false;
    }
    return rule.resetCount <= 9;
}
static_assert(ResetsFit(kPipeRule) && ResetsFit(kFullScaleRule) && ResetsFit(kScaleRule));

}  // namespace

void SanitiseChannelRecord(std::span<std::uint8_t, ChannelRecord::kSize> c) {
    const std::uint8_t kind = c[ChannelRecord::sensorKind];
    const bool fullScale = kind == 3 || kind == 4;
    // Kind 1 takes the pipe rule, kinds 3 and 4 the full-scale rule, and any other kind the scale
    // rule.
    const OptionRule& rule = kind == 1 ? kPipeRule : fullScale ? kFullScaleRule : kScaleRule;
    // Example: kind 3 with a full-scale mode of 2 resets all nine fields, setting byte 62 to 1,
    // int32 58 to 1 and the rest to 0.
    const bool kept = le::I32(c, rule.modeOffset) == 1 && c[rule.signOffset] <= 4;
    if (!kept) {
        for (int i = 0; i < rule.resetCount; ++i) {
            const OptionReset& r = rule.resets[i];
            if (r.width == 4) {
                le::PutI32(c, r.offset, r.value);
            } else {
                c[r.offset] = static_cast<std::uint8_t>(r.value);
            }
        }
    } else if (fullScale && c[ChannelRecord::zeroSwitch] != 1) {
        c[ChannelRecord::zeroSwitch] = 1;
        le::PutI32(c, ChannelRecord::zeroValue, 0);
    }
}

void FixUpLoggerSetup(LoggerSetupRecord& record, const LoggerSetupDefaults& d) {
    const std::span<std::uint8_t> b = record.Span();
    for (int i = 0; i < R::kChannels; ++i) {
        // Forces the last of each channel text's 41 bytes to zero, so every text ends within its
        // slot.
        b[R::kChannelTexts + static_cast<std::size_t>(i) * R::kChannelTextSize + R::kChannelTextSize - 1] = 0;
    }
    // A NaN pipe size is as unusable as a negative one.
    if (!(le::F32(b, R::kPipeSize) > 0.0f))
        le::PutF32(b, R::kPipeSize, static_cast<float>(d.defaultPipeSize));
    // Only channel 0's sensor options are checked here.
    SanitiseChannelRecord(record.Channel(0));
    std::uint16_t kindBit = 0;
    // The baud code is replaced by the one SelectAllowedBaudCode allows for the record's type,
    // connection and dial mode; its kindBit output is not used here.
    b[R::kBaudCode] = static_cast<std::uint8_t>(
        SelectAllowedBaudCode(static_cast<std::int8_t>(b[R::kBaudCode]), &kindBit, b[R::kTypeCode],
                              b[R::kConnectionType], b[R::kDialMode]));
    // Zero or negative values become 1, as in the defaults.
    if (le::I16(b, R::kSetting11578) <= 0) le::PutI16(b, R::kSetting11578, 1);
    if (le::I16(b, R::kSetting11580) <= 0) le::PutI16(b, R::kSetting11580, 1);
    if (b[R::kDigit0] == 0) b[R::kDigit0] = '0';
    if (b[R::kDigit1] == 0) b[R::kDigit1] = '1';
}

void FixUpLoggerSetup(LoggerSetupRecord& record) {
    FixUpLoggerSetup(record, SuiteSetupDefaults());
}

int ReadLoggerSetup(CRecordStore& store, const char* key, LoggerSetupRecord& record,
                    const LoggerSetupDefaults& d) {
    // The version the store reports decides the path: the current layout is read in place, any
    // other through the upgrade.
    std::int32_t version = -1;
    std::int32_t current = R::kVersion;
    const int read =
        store.ReadRecord(key, record.bytes.data(), static_cast<std::int32_t>(R::kSize), &version, &current);
    if (version == R::kVersion) {
        // Only a successful read is fixed up; a failed one returns its nonzero code with the
        // record as the read left it.
        if (read == 0) FixUpLoggerSetup(record, d);
        return read;
    }
    // The older record is read raw into a buffer sized for its version, then converted into record
    // with the same defaults.
    std::vector<std::uint8_t> old = AllocSetupRecordForVersion(version);
    if (store.ReadRecordRaw(key, old.data(), static_cast<std::int32_t>(old.size())) != 0) return -1;
    UpgradeLoggerSetup(old, version, record, d);
    return 0;
}

int ReadLoggerSetup(CRecordStore& store, const char* key, LoggerSetupRecord& record) {
    return ReadLoggerSetup(store, key, record, SuiteSetupDefaults());
}
