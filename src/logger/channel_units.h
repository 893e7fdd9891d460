// Raw 16-bit logger values to engineering values and back, from a channel's sensor description
// (ChannelRecord), and engineering values to the units the user chose for display
// (ChannelUnits).
//
// A channel that is not bound (a null record) converts with the identity scaling. Encoding
// never converts a NaN, infinite or out-of-range number to an integer: such a value does not
// fit.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "suite/channel_record.h"

// The configuration's units setting: the volume unit that the pipe kind's flow is given in.
enum class UnitsSetting : int { Metric = 0, UsGallons = 1, ImperialGallons = 2 };

// What a channel's raw value is divided by and what is then added: value = raw / factor + offset.
struct ChannelScaling {
    float factor = 1.0f;
    float offset = 0.0f;
};

// The scaling of a channel record by its sensor kind, its calibration applied. Writes back the
// defaults of fields read as 1 when 0 (kind 0's scale, kind 1's J, the calibration multiplier)
// and sets the calibrated flag of the kinds that fix it (3 and 4 on, 5 and 6 off).
ChannelScaling ComputeChannelScaling(std::span<std::uint8_t, ChannelRecord::kSize> record,
                                     UnitsSetting units = UnitsSetting::Metric);

// Gives a record the defaults of a sensor kind (kinds outside 1..6 become kind 0), then makes
// its options valid for that kind.
void SetDefaultChannelRecord(std::span<std::uint8_t, ChannelRecord::kSize> record, int kind);

// The engineering value of a raw value. With imageValid false the raw value is the result; a
// null record scales as the identity. The kind's sign rule applies when its options are in
// force.
float RawToValue(ChannelRecord* record, std::int16_t raw, bool imageValid,
                 UnitsSetting units = UnitsSetting::Metric);
// The same scaling of a 32-bit raw value, as logged series of 32-bit integers hold them.
float RawToValueWide(ChannelRecord* record, std::int32_t raw, bool imageValid,
                     UnitsSetting units = UnitsSetting::Metric);

// A channel's conversion of raw values worked out once, for a whole series: each raw value
// gives exactly the float that RawToValueWide gives for it alone, without the record's scaling
// being worked out again for every value. Working it out writes back the record's defaults as
// ComputeChannelScaling does; the record is not read again afterwards. With imageValid false or
// a null record every raw value converts unscaled. A multiplier scales a kind-0 channel's
// factor, as RawToValueScaled does.
class RawValueScaling {
public:
    RawValueScaling(ChannelRecord* record, bool imageValid, UnitsSetting units = UnitsSetting::Metric,
                    float multiplier = 1.0f);

    float operator()(std::int32_t raw) const;
    // out[i] = (*this)(rawAt(i)) for every i of out, the formula chosen once for all of them.
    template <typename RawAt>
    void ConvertEach(std::span<float> out, RawAt&& rawAt) const;

    // The inverse-square and proportional kinds read the raw value as a period in these steps.
    static constexpr double kPeriodScale = 1e7;
    static constexpr double kRawToPeriod = 1.2715658e-8;

private:
    enum class Formula : std::uint8_t { Unscaled, Linear, InverseSquare, Proportional };
    // The sign rules, in force only with the kind's option mode.
    enum SignRule : std::uint8_t {
        kNoSignRule = 0,
        kNegativeToZero = 1,
        kPositiveToZero = 2,
        kAbsolute = 3,
        kNegatedAbsolute = 4
    };

    float Linear(std::int32_t raw) const { return static_cast<float>(raw) / divisor_ + offset_; }
    double Period(std::int32_t raw) const {
        return (raw == 0 ? reference_ : static_cast<double>(raw)) * kPeriodScale * kRawToPeriod;
    }
    float ApplySignRule(float v) const;

    Formula formula_ = Formula::Unscaled;
    float divisor_ = 1.0f;  // linear kinds: value = raw / divisor + offset
    float offset_ = 0.0f;
    float factor_ = 1.0f;                  // inverse square: the factor of the difference of squares
    double reference_ = 1.0;               // period kinds: the period that raw 0 stands for
    double referenceTerm_ = 0;             // inverse square: kPeriodScale / reference²
    std::uint8_t signRule_ = kNoSignRule;  // the kind's rule when its options are in force
};

// EncodeValue results.
enum : int { kValueDoesNotFit = 0, kValueFits = 1 };

// The raw value of an engineering value, truncated toward zero: kValueFits when it lies in
// -32768..32767. A value that lies beyond a 32-bit integer, or is NaN or infinite, does not
// fit and writes 0; a 32-bit value beyond 16 bits writes its low 16 bits. With imageValid false
// the value is encoded unscaled; a null record scales as the identity. No sign rule applies.
int EncodeValue(ChannelRecord* record, float value, bool imageValid, UnitsSetting units, std::int16_t* out);

// As EncodeValue, always scaled; for a kind-0 channel the factor is first multiplied by the
// multiplier.
int EncodeValueScaled(ChannelRecord* record, float value, int multiplier, UnitsSetting units,
                      std::int16_t* out);
// The engineering value of a raw value of that scaled encoding: RawToValue of a valid image
// with the kind-0 factor multiplied as EncodeValueScaled multiplies it (the limits a value
// must keep to fit it are those of raw -32768 and 32767).
float RawToValueScaled(ChannelRecord* record, std::int16_t raw, int multiplier,
                       UnitsSetting units = UnitsSetting::Metric);

// A channel's display units: the unit's name, and the factor and offset that make a display
// value of an engineering value. Stored as 38 bytes: name (30 bytes of text), float32 factor,
// float32 offset.
struct ChannelUnits {
    static constexpr std::size_t kSize = 38;
    static constexpr std::size_t kNameSize = 30;
    static constexpr std::size_t kFactor = 30;
    static constexpr std::size_t kOffset = 34;

    std::array<std::uint8_t, kSize> bytes{};

    // Empty name, factor 1, offset 0: engineering units.
    static ChannelUnits Engineering();

    std::string_view Name() const;
    float Factor() const;
    float Offset() const;
    // The name is cut to 29 characters so that its terminator fits.
    void SetName(std::string_view name);
    void SetFactor(float factor);
    void SetOffset(float offset);

    std::span<std::uint8_t, kSize> Span() { return bytes; }
    std::span<const std::uint8_t, kSize> Span() const { return bytes; }
    bool operator==(const ChannelUnits&) const = default;
};
static_assert(sizeof(ChannelUnits) == ChannelUnits::kSize);

// A units factor of 0 is taken as 1 both ways, so that a value shown can be read back.
// value x factor + offset.
float ScaleToDisplay(float value, float factor, float offset);
// (value − offset) / factor.
float ScaleFromDisplay(float value, float factor, float offset);

inline float RawValueScaling::operator()(std::int32_t raw) const {
    switch (formula_) {
        case Formula::Unscaled: return static_cast<float>(raw);
        case Formula::Linear: return ApplySignRule(Linear(raw));
        case Formula::Proportional: return ApplySignRule(static_cast<float>(Period(raw)));
        case Formula::InverseSquare: {
            const double period = Period(raw);
            return ApplySignRule(
                static_cast<float>((referenceTerm_ - kPeriodScale / (period * period)) * factor_));
        }
    }
    return static_cast<float>(raw);
}

template <typename RawAt>
void RawValueScaling::ConvertEach(std::span<float> out, RawAt&& rawAt) const {
    // The common case in a loop of its own: a linear channel with no sign rule in force.
    if (formula_ == Formula::Linear && signRule_ == kNoSignRule) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = Linear(rawAt(i));
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (*this)(rawAt(i));
}

inline float RawValueScaling::ApplySignRule(float v) const {
    switch (signRule_) {
        case kNegativeToZero: return v < 0.0f ? 0.0f : v;
        case kPositiveToZero: return v > 0.0f ? 0.0f : v;
        case kAbsolute: return std::fabs(v);
        case kNegatedAbsolute: return -std::fabs(v);
        default: return v;
    }
}
