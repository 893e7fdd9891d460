// A logger's setup block of any size read through every operation of the setup layout, and the
// sensor values and comments of a logger memory written through the setup-block editor. The
// first input bytes choose the type, the flag and the mode selector; the rest is the block.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "logger/setup_block_editor.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"
#include "suite/logger_setup_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int type = data[0];
    const int flag = data[1] & 1;
    const int selector = data[2] % 3;
    const std::span<const std::uint8_t> block(data + 3, size - 3);

    static LoggerSetupRecord record;
    std::memcpy(record.bytes.data(), block.data(), std::min(block.size(), record.bytes.size()));

    const LoggerSetupRecord* const records[] = {nullptr, &record};

    std::int64_t seconds = 0;
    CSetupLayout::ReadClockSeconds(block, type, &seconds);
    const int mode = CSetupLayout::GetRecordingMode(block, type, selector);
    if (mode < 0 || mode > 2) __builtin_trap();
    for (int c = 0; c < 20; ++c) {
        const int slot = CSetupLayout::FoldChannel(type, c);
        if (slot < 0 || slot > 15) __builtin_trap();
        for (const LoggerSetupRecord* rec : records) {
            const int kind = CSetupLayout::GetChannelKind(type, block, c, flag, rec);
            if (kind < 0 || kind > 3) __builtin_trap();
            std::uint16_t n = 0, d = 0;
            std::int16_t o = 0;
            float factor = 0, offset = 0;
            CSetupLayout::GetChannelScaling(type, block, &n, &d, &o, &factor, &offset, c, rec, flag);
        }
    }
    std::vector<std::uint8_t> map(16);
    const int enabled = CSetupLayout::GetChannelEnableMap(type, block, map, flag);
    if (enabled != std::count(map.begin(), map.end(), 1) ||
        std::any_of(map.begin(), map.end(), [](auto b) { return b > 1; }))
        __builtin_trap();

    // Writes stay inside a copy of exactly the input's size.
    std::vector<std::uint8_t> copy(block.begin(), block.end());
    for (int c = 0; c < 8; ++c) CSetupLayout::SetChannelKind(c & 3, type, copy, c);
    CSetupBlockEditor editor(copy);
    const float p = block.size() >= 4 ? vt::le::F32(block, 0) : 0.0f;
    const float q = block.size() >= 8 ? vt::le::F32(block, 4) : 0.0f;
    for (int c = 0; c < 5; ++c) editor.SetChannelSensor(type, c, c, p, q);
    const std::string_view text(reinterpret_cast<const char*>(block.data()), block.size());
    editor.SetShortComment(text);
    editor.SetLongComment(type, text);
    editor.SetTimeOfDay(static_cast<std::int32_t>(seconds), flag);
    editor.SetDateTime(selector, seconds);
    editor.SetClock(seconds);
    editor.SetPresetRecording(type, flag != 0);
    return 0;
}
