// The values a logger holds of what an upload sends it (held_values.h), and the values of the
// raw logger values a download reads.
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "logger/alarm_config.h"

namespace {

// How an upload road carries one kind of value.
enum class Carriage : std::uint8_t {
    AsHeld,     // the float as the model holds it, or not at all: the value stays as it is
    Steps,      // 16-bit steps of the channel's scaling
    RateSteps,  // 16-bit steps of the channel's scaling with a kind-0 factor times the sample rate
};

struct RoadRow {
    UploadRoad road;
    bool memoryLogger;
    // The road reads the logger's information block before it encodes: until a download read
    // it, the channels' scaling in the logger is not known here.
    bool readsInformationBlock;
    // By HeldValueKind: level, rate of change, differential level, profile.
    std::array<Carriage, 4> kinds;
};

using C = Carriage;
// The serial uploads write levels, rates, differentials and profiles in steps, the memory
// loggers' as floats. An SMS and a command file carry the levels in sample-rate steps and the
// rest in plain steps; an SMS to a memory logger carries no rate of change and no eight-point
// profile (those stay as they are), its command file the memory records with their floats.
constexpr RoadRow kRoads[] = {
    {UploadRoad::Serial, false, true, {C::Steps, C::Steps, C::Steps, C::Steps}},
    {UploadRoad::Serial, true, false, {C::AsHeld, C::AsHeld, C::AsHeld, C::AsHeld}},
    {UploadRoad::Sms, false, false, {C::RateSteps, C::Steps, C::Steps, C::Steps}},
    {UploadRoad::Sms, true, false, {C::RateSteps, C::AsHeld, C::Steps, C::AsHeld}},
    {UploadRoad::CommandFile, false, false, {C::RateSteps, C::Steps, C::Steps, C::Steps}},
    {UploadRoad::CommandFile, true, false, {C::AsHeld, C::AsHeld, C::AsHeld, C::AsHeld}},
};

const RoadRow& RowOf(UploadRoad road, bool memoryLogger) {
    for (const RoadRow& row : kRoads)
        if (row.road == road && row.memoryLogger == memoryLogger) return row;
    return kRoads[0];
}

// Floats in their order as integers: neighbouring floats differ by one.
std::int64_t Ordered(float f) {
    const std::int32_t bits = std::bit_cast<std::int32_t>(f);
    return bits >= 0 ? bits : std::int64_t{std::numeric_limits<std::int32_t>::min()} - bits;
}
float FromOrdered(std::int64_t i) {
    const std::int64_t bits = i >= 0 ? i : std::int64_t{std::numeric_limits<std::int32_t>::min()} - i;
    return std::bit_cast<float>(static_cast<std::int32_t>(bits));
}

// `start` when `encodesBack` holds for it, else the float nearest `start`, no further from it
// than `reach`, for which it does; none when there is none. The floats for which it holds lie in
// one run (the encoders are monotonic), searched outward in doubling strides, then narrowed to
// its end nearest `start`.
template <typename EncodesBack>
std::optional<float> NearestEncodingBack(float start, float reach, EncodesBack&& encodesBack) {
    if (encodesBack(start)) return start;
    std::optional<float> nearest;
    for (const std::int64_t direction : {1, -1}) {
        const std::int64_t from = Ordered(start);
        std::int64_t miss = from;
        std::optional<std::int64_t> hit;
        for (std::int64_t stride = 1; stride < (std::int64_t{1} << 32); stride *= 2) {
            const std::int64_t at = from + direction * stride;
            const float f = FromOrdered(at);
            if (!std::isfinite(f) || !(std::fabs(f - start) <= reach)) break;
            if (encodesBack(f)) {
                hit = at;
                break;
            }
            miss = at;
        }
        if (!hit) continue;
        while (std::abs(*hit - miss) > 1) {
            const std::int64_t mid = miss + (*hit - miss) / 2;
            if (encodesBack(FromOrdered(mid)))
                hit = mid;
            else
                miss = mid;
        }
        const float found = FromOrdered(*hit);
        if (!nearest || std::fabs(found - start) < std::fabs(*nearest - start)) nearest = found;
    }
    return nearest;
}

// Half the distance between two neighbouring steps: how far a float may move to reach its own.
float HalfStep(float value, float neighbour) {
    const float half = std::fabs(neighbour - value) * 0.5f;
    return std::isfinite(half) ? half : 0.0f;
}

// The raw value next to `raw`, the one below for the highest.
std::int16_t Neighbour(std::int16_t raw) {
    return raw < std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(raw + 1)
                                                          : static_cast<std::int16_t>(raw - 1);
}

}  // namespace

float CAlarmConfig::ValueOfRaw(int channel, std::int16_t raw) const {
    const float value = RawToValue(channel, raw);
    ChannelRecord* record = RecordOf(channel);
    const bool valid = m_image->IsValid();
    // The float nearest the scaled value that an upload encodes to the same raw value again: the
    // scaled value itself may lie a float step below the step it came from.
    const float reach = HalfStep(value, RawToValue(channel, Neighbour(raw)));
    return NearestEncodingBack(
               value, reach,
               [&](float v) {
                   std::int16_t out = 0;
                   return ::EncodeValue(record, v, valid, m_unitsSetting, &out) == kValueFits && out == raw;
               })
        .value_or(value);
}

std::optional<float> CAlarmConfig::HeldDisplayValue(int channel, HeldValueKind kind, float displayValue,
                                                    const UploadEncoding& encoding) {
    if (!ChannelOk(channel)) return std::nullopt;
    return HeldDisplayOf(channel, kind, FromDisplayUnits(channel, displayValue), displayValue, encoding);
}

std::optional<float> CAlarmConfig::HeldDisplayValueOfModel(int channel, HeldValueKind kind, float value,
                                                           const UploadEncoding& encoding) {
    if (!ChannelOk(channel)) return std::nullopt;
    return HeldDisplayOf(channel, kind, value, ToDisplayUnits(channel, value), encoding);
}

std::optional<float> CAlarmConfig::HeldDisplayOf(int channel, HeldValueKind kind, float value, float display,
                                                 const UploadEncoding& encoding) {
    const RoadRow& row = RowOf(encoding.road, IsSixAlarmLogger(GetLoggerType()) != 0);
    const Carriage carriage = row.kinds[static_cast<std::size_t>(kind)];
    if (carriage == Carriage::AsHeld) return display;
    const bool valid = m_image->IsValid();
    if (row.readsInformationBlock && !valid) return std::nullopt;
    if (carriage == Carriage::RateSteps && encoding.sampleRate <= 0) return std::nullopt;

    ChannelRecord* record = RecordOf(channel);
    const auto encode = [&](float engineering, std::int16_t* raw) {
        const int fits =
            carriage == Carriage::RateSteps
                ? ::EncodeValueScaled(record, engineering, encoding.sampleRate, m_unitsSetting, raw)
                : ::EncodeValue(record, engineering, valid, m_unitsSetting, raw);
        return fits == kValueFits;
    };
    std::int16_t raw = 0;
    if (!encode(value, &raw)) return std::nullopt;
    const auto shownOf = [&](std::int16_t r) {
        return ToDisplayUnits(channel,
                              carriage == Carriage::RateSteps
                                  ? ::RawToValueScaled(record, r, encoding.sampleRate, m_unitsSetting)
                                  : ::RawToValue(record, r, valid, m_unitsSetting));
    };
    const float shown = shownOf(raw);
    // What a download shows, as a display value that is taken back into the same step.
    return NearestEncodingBack(shown, HalfStep(shown, shownOf(Neighbour(raw))),
                               [&](float d) {
                                   std::int16_t again = 0;
                                   return encode(FromDisplayUnits(channel, d), &again) && again == raw;
                               })
        .value_or(shown);
}
