// Arbitrary memory areas of a type 14/15 logger converted into the setup block. Input: the
// 2048-byte setup area, the 234-byte run state, then the status area (each zero-filled when the
// input ends early).
#include <algorithm>
#include <cstring>

#include "fuzz/support/sandbox.h"
#include "logger/logger_info.h"

namespace {

void CheckId(const char* id) {
    vt_fuzz::Check(id != nullptr);
    for (const char* p = id; *p; ++p) {
        const char c = *p;
        vt_fuzz::Check((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
}

// Copies the next part of the input into an area.
void Take(const std::uint8_t*& data, std::size_t& size, std::span<std::uint8_t> area) {
    const std::size_t n = std::min(size, area.size());
    std::copy_n(data, n, area.begin());
    data += n;
    size -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("memory_conversion_fuzz");
    CLoggerInfo info;
    Take(data, size, info.Image().SetupArea());
    Take(data, size, info.Image().RunState());
    Take(data, size, info.Image().StatusArea());
    const auto areas = info.Image().block;

    vt_fuzz::Check(info.ConvertSetupArea(15) == 1);
    info.ApplyRunState();
    vt_fuzz::Check(info.GetLoggerType() == 15 && info.Image().valid == 1);
    CheckId(info.GetZoneId());
    CheckId(info.GetLocationId());
    // The conversion writes the setup block and its extension only; the areas stay as read.
    vt_fuzz::Check(std::equal(areas.begin() + LoggerInfoImage::kFirmwareId, areas.end(),
                              info.Image().block.begin() + LoggerInfoImage::kFirmwareId));
    for (std::uint8_t code : info.SlotOrder()) {
        const int slot = info.FindChannelSlot(info.Image().SetupArea(), code, nullptr);
        vt_fuzz::Check(slot >= 0 && slot < CLoggerInfo::kSlotCount);
    }
    return 0;
}
