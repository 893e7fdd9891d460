#include "logger/setup_layout.h"

#include <cstring>

#include "platform/le_bytes.h"

namespace setup_bytes {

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
void PutBit(std::span<std::uint8_t> b, std::size_t offset, int bit, bool on) {
    if (bit < 0 || bit >= 8 || !Fits(b.size(), offset, 1)) return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    b[offset] = static_cast<std::uint8_t>(on ? (b[offset] | mask) : (b[offset] & ~mask));
}

}  // namespace setup_bytes

// The operations are filled in by the commits that follow; until then every channel folds to
// slot 0 and nothing reads as set.
int CSetupLayout::FoldChannel(int, int) {
    return 0;
}
bool CSetupLayout::ReadClockSeconds(std::span<const std::uint8_t>, int, std::int64_t* seconds) {
    if (seconds) *seconds = 0;
    return false;
}
int CSetupLayout::GetRecordingMode(std::span<const std::uint8_t>, int, int) {
    return 0;
}
int CSetupLayout::GetChannelKind(int, std::span<const std::uint8_t>, int, int, const LoggerSetupRecord*) {
    return 0;
}
void CSetupLayout::SetChannelKind(int, int, std::span<std::uint8_t>, int) {}
void CSetupLayout::GetChannelScaling(int, std::span<const std::uint8_t>, std::uint16_t* numerator,
                                     std::uint16_t* denominator, std::int16_t* offset, float*, float*, int,
                                     const LoggerSetupRecord*, int) {
    if (numerator) *numerator = 0;
    if (denominator) *denominator = 0;
    if (offset) *offset = 0;
}
int CSetupLayout::GetChannelEnableMap(int, std::span<const std::uint8_t>, std::span<std::uint8_t> out, int) {
    for (auto& e : out) e = 0;
    return 0;
}
