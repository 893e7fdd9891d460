// The stored-configuration reader: a file "ALRM0001.dat" of any content in a site folder, loaded
// and listed. Input: byte 0 chooses the logger type (quarter-hour, hourly with or without
// channel pairs, eight-point); the rest is the file in the form that vt_fuzz::RecordFileInput
// gives. With bit 2 of byte 0 set, a configuration that loaded is saved and loaded again and must
// come back the same (a save syncs its file, so only some inputs take that path); with bit 3
// the list is read as well.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("stored_config_fuzz");
    if (size < 1) return 0;
    constexpr int kTypes[] = {1, 12, 12, 14};
    const int choice = data[0] & 3;
    CAlarmConfig config;
    config.ApplyLoggerType(kTypes[choice], 0);
    if (choice == 2) {
        config.Image().block[1] = 21;
        SetChannelPairsFlag(1, 12, &config.Image());
    }
    config.SetSite("FZ01", nullptr, "001", nullptr);
    const char* root = sandbox.Folder().c_str();
    const std::string path = StoredConfigPath(config, 1, root);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<std::uint8_t> file = vt_fuzz::RecordFileInput(data + 1, size - 1);
    sandbox.Write(std::filesystem::relative(path, root).string(), file.data(), file.size());

    const int loaded = LoadStoredConfig(config, 1, root);
    vt_fuzz::Check(config.GetShortComment()[CAlarmConfig::kShortCommentSize - 1] == 0);
    vt_fuzz::Check(config.GetLongComment()[CAlarmConfig::kLongCommentSize - 1] == 0);
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        const int type = config.GetAlarmType(i);
        vt_fuzz::Check(type >= 1 && type <= 12);
        // Rows from the file are repaired: counts in 1..32, the channel one the logger has.
        const int persistence = config.GetAlarmPersistence(i), outOf = config.GetAlarmOutOf(i);
        vt_fuzz::Check(persistence >= 1 && persistence <= 32 && outOf >= 1 && outOf <= 32);
        vt_fuzz::Check(
            config.GetAlarmChannel(i, UsesNarrowChannelField(config.GetLoggerType(), &config.Image())) <
            std::max(1, config.Image().ChannelCount()));
    }
    if ((data[0] & 8) != 0) {
        const StoredConfigList list = ListStoredConfigs(config, root);
        vt_fuzz::Check(!list[0] || list[0]->size() <= stored_config::kCommentLength);
    }

    if (loaded == 1 && (data[0] & 4) != 0) {
        CAlarmConfig again;
        again.ApplyLoggerType(config.GetLoggerType(), 0);
        std::copy(config.Image().block.begin(), config.Image().block.end(), again.Image().block.begin());
        again.SetSite("FZ01", nullptr, "001", nullptr);
        vt_fuzz::Check(SaveStoredConfig(config, 2, "again", root) == 1);
        vt_fuzz::Check(LoadStoredConfig(again, 2, root) == 1);
        for (int i = 0; i < CAlarmConfig::kEntries; ++i)
            vt_fuzz::Check(again.GetAlarmEntry(i)->bytes == config.GetAlarmEntry(i)->bytes);
        vt_fuzz::Check(std::equal(config.GetShortComment(),
                                  config.GetShortComment() + CAlarmConfig::kCommentSize,
                                  again.GetShortComment()));
    }
    return 0;
}
