// Little-endian accessors over byte spans: every binary record, wire frame and memory image
// of the program is read and written through these (memcpy, no packed-struct punning).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace vt::le {

static_assert(std::endian::native == std::endian::little, "little-endian host assumed");

template <typename T>
inline T Get(std::span<const std::uint8_t> b, std::size_t off) {
    T v{};
    std::memcpy(&v, b.data() + off, sizeof(T));
    return v;
}

template <typename T>
inline void Put(std::span<std::uint8_t> b, std::size_t off, T v) {
    std::memcpy(b.data() + off, &v, sizeof(T));
}

inline std::uint8_t U8(std::span<const std::uint8_t> b, std::size_t off) {
    return b[off];
}
inline std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<std::uint16_t>(b, off);
}
inline std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<std::uint32_t>(b, off);
}
inline std::int8_t I8(std::span<const std::uint8_t> b, std::size_t off) {
    return static_cast<std::int8_t>(b[off]);
}
inline std::int16_t I16(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<std::int16_t>(b, off);
}
inline std::int32_t I32(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<std::int32_t>(b, off);
}
inline float F32(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<float>(b, off);
}
inline double F64(std::span<const std::uint8_t> b, std::size_t off) {
    return Get<double>(b, off);
}

inline void PutU8(std::span<std::uint8_t> b, std::size_t off, std::uint8_t v) {
    b[off] = v;
}
inline void PutU16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
    Put(b, off, v);
}
inline void PutU32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v) {
    Put(b, off, v);
}
inline void PutI16(std::span<std::uint8_t> b, std::size_t off, std::int16_t v) {
    Put(b, off, v);
}
inline void PutI32(std::span<std::uint8_t> b, std::size_t off, std::int32_t v) {
    Put(b, off, v);
}
inline void PutF32(std::span<std::uint8_t> b, std::size_t off, float v) {
    Put(b, off, v);
}
inline void PutF64(std::span<std::uint8_t> b, std::size_t off, double v) {
    Put(b, off, v);
}

// A NUL-terminated text held in a fixed field: the text up to the first NUL or the field's end.
inline std::string_view Text(std::span<const std::uint8_t> b, std::size_t off, std::size_t field) {
    const char* p = reinterpret_cast<const char*>(b.data() + off);
    std::size_t n = 0;
    while (n < field && p[n] != '\0') ++n;
    return {p, n};
}

// Writes a text into a fixed field, cut so that a terminating NUL always fits; the rest of
// the field is zeroed.
inline void PutText(std::span<std::uint8_t> b, std::size_t off, std::size_t field, std::string_view s) {
    if (field == 0) return;
    std::size_t n = s.size() < field - 1 ? s.size() : field - 1;
    std::memcpy(b.data() + off, s.data(), n);
    std::memset(b.data() + off + n, 0, field - n);
}

}  // namespace vt::le
