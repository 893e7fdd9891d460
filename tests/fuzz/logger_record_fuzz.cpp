// A logger database record of any store version, upgraded to the current layout and fixed up.
// The first input byte chooses the version (the ten layouts and an unknown one); the rest is
// the stored record, cut or zero-filled to that version's size as the store read gives it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "suite/logger_setup_upgrade.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr int kVersions[] = {100, 120, 200, 210, 220, 230, 240, 250, 300, 310, 305};
    const int version = kVersions[data[0] % (sizeof kVersions / sizeof kVersions[0])];
    std::vector<std::uint8_t> old(static_cast<std::size_t>(SetupRecordSizeForVersion(version)), 0);
    std::memcpy(old.data(), data + 1, std::min(size - 1, old.size()));

    LoggerSetupDefaults defaults;
    defaults.configFolder = "/nonexistent";
    defaults.now = static_cast<std::int64_t>(data[0]) * 1000003;
    static LoggerSetupRecord record;
    if (version == LoggerSetupRecord::kVersion) {
        std::memcpy(record.bytes.data(), old.data(), record.bytes.size());
        FixUpLoggerSetup(record, defaults);
    } else {
        UpgradeLoggerSetup(old, version, record, defaults);
    }
    // Whatever was stored, the fix-up leaves a usable pipe size and terminated channel texts.
    if (!(vt::le::F32(record.bytes, LoggerSetupRecord::kPipeSize) > 0.0f)) __builtin_trap();
    for (std::size_t c = 0; c < 16; ++c) {
        if (record.bytes[LoggerSetupRecord::kChannelTexts + c * 41 + 40] != 0) __builtin_trap();
    }
    return 0;
}
