// One request of the polling program's request file: a 364-byte little-endian record that
// other programs of the suite add and the polling program takes and sends. This program adds
// only SMS command requests ('S'), but it must recognise an equal queued request of every
// type the file carries, so the comparison covers them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

struct PollexRequest {
    static constexpr std::size_t kSize = 364;

    // Request types.
    static constexpr std::uint8_t kTypeSms = 'S';
    static constexpr std::uint8_t kTypeAlarm = 'A';
    static constexpr std::uint8_t kTypeMessage = 'M';
    static constexpr std::uint8_t kTypeText = 'T';
    static constexpr std::uint8_t kTypeAlarmLower = 'a';
    static constexpr std::uint8_t kTypeMessageLower = 'm';
    static constexpr std::uint8_t kTypeValues13 = 13;
    static constexpr std::uint8_t kTypeValues14 = 14;

    // Layout.
    static constexpr std::size_t kType = 0;
    static constexpr std::size_t kLabel = 1;
    static constexpr std::size_t kLabelSize = 7;
    static constexpr std::size_t kValue = 10;  // int32
    static constexpr std::size_t kTelephone = 14;
    static constexpr std::size_t kTelephoneSize = 30;  // then a NUL at 44
    static constexpr std::size_t kValues13 = 14;       // types 13 and 14: int32
    static constexpr std::size_t kSixA = 24;           // types 13 and 14: 6 bytes
    static constexpr std::size_t kSixB = 30;           // types 13 and 14: 6 bytes
    static constexpr std::size_t kSixSize = 6;
    static constexpr std::size_t kText = 45;
    static constexpr std::size_t kTextSize = 161;  // 160 characters and a NUL
    static constexpr std::size_t kTextMax = 160;
    static constexpr std::size_t kPayload = 206;
    static constexpr std::size_t kPayloadMax = 140;
    static constexpr std::size_t kPayloadLength = 346;  // uint16
    static constexpr std::size_t kTime = 348;           // int32, logger clock
    static constexpr std::size_t kInt352 = 352;
    static constexpr std::size_t kInt356 = 356;
    static constexpr std::size_t kWord360 = 360;  // uint16
    static constexpr std::size_t kCount = 362;    // int16

    std::array<std::uint8_t, kSize> bytes{};
};

static_assert(PollexRequest::kText + PollexRequest::kTextSize == PollexRequest::kPayload);
static_assert(PollexRequest::kPayload + PollexRequest::kPayloadMax == PollexRequest::kPayloadLength);
static_assert(PollexRequest::kCount + 2 == PollexRequest::kSize);
static_assert(sizeof(PollexRequest) == PollexRequest::kSize);

// The fields of a new request, as the callers hand them over. Absent texts and byte groups
// leave their fields zero.
struct PollexRequestFields {
    std::string_view text;  // its first 7 characters are the label
    std::uint8_t type = PollexRequest::kTypeSms;
    std::int32_t time = 0;
    std::int32_t value = 0;
    std::string_view telephone;
    std::string_view requestText;
    std::span<const std::uint8_t> payload;
    std::int32_t int352 = -1;
    std::int32_t int356 = -1;
    std::uint16_t word360 = 0xFFFF;
    std::optional<std::array<std::uint8_t, 6>> sixA;
    std::optional<std::array<std::uint8_t, 6>> sixB;
    std::int32_t values13 = 0;  // types 13 and 14
    std::int16_t count = 0;
};

// A new zeroed request filled as the layout says: texts and the payload are cut to their
// fields, and every byte a type does not use stays 0.
std::unique_ptr<PollexRequest> NewPollexRequest(const PollexRequestFields& fields);

// The number of trailing telephone digits two requests must share, unless configured.
inline constexpr int kDefaultDigitsCompared = 9;

// True when two stored or new requests are the same request for the polling program: equal
// types and, by type, equal labels, values, texts, payloads and telephone tails (each number's
// own last `digits` characters, or the whole number when it is shorter). Bytes read from the
// file are bounded by their fields whatever they hold.
bool RequestsMatch(std::span<const std::uint8_t, PollexRequest::kSize> first,
                   std::span<const std::uint8_t, PollexRequest::kSize> second, int digits);
