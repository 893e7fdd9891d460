#include "logger/channel_units.h"

#include <cmath>
#include <cstring>

#include "platform/le_bytes.h"
#include "suite/logger_setup_record.h"

namespace le = vt::le;
using CR = ChannelRecord;

namespace {

using Record = std::span<std::uint8_t, CR::kSize>;

// Scale of the offset full-scale kind: raw 400..2000 (4..20 in sixteenths of a unit) spans X.
constexpr double kLoopSpan = 0.000625;
constexpr double kLoopZero = 0.25;
constexpr double kFullScaleDivisor = 2000.0;
constexpr double kFullScaleDivisorBit0 = 1000.0;
constexpr double kInch = 25.4;
constexpr double kPi = 3.1415926535;
constexpr double kUsGallon = 3.7854;
constexpr double kImperialGallon = 4.54609;
// The inverse-square and proportional kinds encode a value as a period in these steps.
constexpr double kPeriodScale = RawValueScaling::kPeriodScale;
constexpr double kPeriodSteps = 78643200.0;

// A period back to raw steps: times the steps, then 1e-7, in that order. The two factors taken
// as one product round differently: 3.0517578125 would truncate to 23 instead of 24.
double PeriodToRaw(double period) {
    return period * kPeriodSteps * 1e-7;
}

std::uint8_t KindOf(const CR& r) {
    return r.bytes[CR::sensorKind];
}
bool IsKind(std::uint8_t kind, SensorKind k) {
    return kind == static_cast<std::uint8_t>(k);
}

// A float field read as 1 when it holds 0; the 1 is written back.
double OneWhenZero(Record r, std::size_t at) {
    const float v = le::F32(r, at);
    if (v != 0.0f) return v;
    le::PutF32(r, at, 1.0f);
    return 1.0;
}

// A divisor of 0 is taken as 1, as the calibration and the units do with their factors.
float NonZero(float v) {
    return v == 0.0f ? 1.0f : v;
}

double PipeValue(Record r, UnitsSetting units) {
    const bool inches = r[CR::inchFlag] != 0;
    const double d = le::F32(r, CR::diameter) * (inches ? kInch : 1.0);
    const double e = le::F32(r, CR::pipeE) * (inches ? kInch : 1.0);
    const double h = le::F32(r, CR::pipeF) - (d * 0.5 - e) * le::F32(r, CR::pipeG);
    const double j = OneWhenZero(r, CR::pipeJ);
    double p =
        d * d * kPi * 0.25 * (1.0 / j) * (100.0 - h) * 0.01 * (100.0 - le::F32(r, CR::pipeK)) * 0.01 * 0.001;
    if (units == UnitsSetting::UsGallons) p *= kUsGallon;
    if (units == UnitsSetting::ImperialGallons) p *= kImperialGallon;
    return p;
}

bool FullScaleOptions(Record r) {
    return le::I32(r, CR::fullScaleMode) == CR::kOptionsInForce && r[CR::zeroSwitch] == 1;
}

// The truncated raw value of x, when x is a number that a 32-bit integer holds.
int Encode(double x, std::int16_t* out) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) {
        *out = 0;
        return kValueDoesNotFit;
    }
    const auto i = static_cast<std::int32_t>(x);
    *out = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(i) & 0xFFFFu));
    return i == *out ? kValueFits : kValueDoesNotFit;
}

int EncodeWith(ChannelRecord* record, float value, bool scaled, float multiplier, UnitsSetting units,
               std::int16_t* out) {
    if (!scaled || record == nullptr) return Encode(value, out);
    ChannelScaling s = ComputeChannelScaling(record->Span(), units);
    const std::uint8_t kind = KindOf(*record);
    if (IsKind(kind, SensorKind::Linear)) s.factor *= multiplier;
    if (IsKind(kind, SensorKind::InverseSquare)) {
        const double reference = NonZero(s.offset);
        // A zero factor, or a value at or beyond the reference, has no period.
        if (s.factor == 0.0f) return Encode(NAN, out);
        const double rest = kPeriodScale / (reference * reference) - value / static_cast<double>(s.factor);
        if (!(rest > 0.0)) return Encode(NAN, out);
        return Encode(PeriodToRaw(std::sqrt(kPeriodScale / rest)), out);
    }
    if (IsKind(kind, SensorKind::Proportional)) return Encode(PeriodToRaw(value), out);
    // Float arithmetic, as the values are held: 0.7f on a factor of 10 is raw 7, not 6.
    const float x = (value - s.offset) * s.factor;
    return Encode(x, out);
}

}  // namespace

ChannelScaling ComputeChannelScaling(Record r, UnitsSetting units) {
    const std::uint8_t kind = r[CR::sensorKind];
    double b = 1.0;
    double a = 0.0;
    if (kind == static_cast<std::uint8_t>(SensorKind::Linear)) {
        b = OneWhenZero(r, CR::scale);
        a = le::F32(r, CR::scaleOffset);
    } else if (kind == static_cast<std::uint8_t>(SensorKind::PipeFlow)) {
        b = PipeValue(r, units);
    } else if (kind == static_cast<std::uint8_t>(SensorKind::OffsetFullScale)) {
        const double x = le::F32(r, CR::scale);
        const double z = FullScaleOptions(r) ? le::F32(r, CR::zeroValue) : 0.0;
        b = (x - z) * kLoopSpan;
        a = FullScaleOptions(r) ? z - (x - z) * kLoopZero : -x * kLoopZero;
        r[CR::calibrated] = 1;
    } else if (kind == static_cast<std::uint8_t>(SensorKind::FullScale)) {
        const double d = (r[CR::divisorBit] & 1) != 0 ? kFullScaleDivisorBit0 : kFullScaleDivisor;
        const double x = le::F32(r, CR::scale);
        const double z = FullScaleOptions(r) ? le::F32(r, CR::zeroValue) : 0.0;
        b = (x - z) / d;
        a = z;
        r[CR::calibrated] = 1;
    } else if (kind < kSensorKindCount) {  // kinds 2, 5 and 6
        b = le::F32(r, CR::scale);
        a = le::F32(r, CR::scaleOffset);
        if (kind != static_cast<std::uint8_t>(SensorKind::LinearFine)) r[CR::calibrated] = 0;
    }

    ChannelScaling s;
    if (kind == static_cast<std::uint8_t>(SensorKind::InverseSquare)) {
        s.factor = static_cast<float>(b);
        s.offset = static_cast<float>(a);
        return s;
    }
    s.factor = 1.0f / NonZero(static_cast<float>(b));
    s.offset = static_cast<float>(a);
    if (r[CR::calibrated] == 1) {
        s.factor *= static_cast<float>(OneWhenZero(r, CR::multiplier));
        s.offset -= le::F32(r, CR::calOffset) / NonZero(s.factor);
    }
    return s;
}

namespace {

// One field that a kind's defaults set.
struct DefaultField {
    enum Width : std::uint8_t { kByte, kFloat, kInt } width;
    std::uint8_t offset;
    float value;
};
using F = DefaultField;

constexpr DefaultField kPipeDefaults[] = {
    {F::kByte, CR::pipeFlag, 0},   {F::kByte, CR::inchFlag, 0},  {F::kFloat, CR::diameter, 1.0f},
    {F::kFloat, CR::pipeE, 1.0f},  {F::kFloat, CR::pipeF, 1.0f}, {F::kFloat, CR::pipeG, 1.0f},
    {F::kFloat, CR::pipeK, 17.0f}, {F::kFloat, CR::pipeJ, 1.0f}, {F::kInt, CR::pipeMode, 0}};
constexpr DefaultField kLinearFineDefaults[] = {{F::kFloat, CR::scale, 0.1f},
                                                {F::kFloat, CR::scaleOffset, 0.0f},
                                                {F::kByte, CR::scaleFlag, 0},
                                                {F::kInt, CR::optionMode, 0}};
constexpr DefaultField kLinearDefaults[] = {{F::kFloat, CR::scale, 1.0f},
                                            {F::kFloat, CR::scaleOffset, 0.0f},
                                            {F::kByte, CR::scaleFlag, 0},
                                            {F::kInt, CR::optionMode, 0}};
constexpr DefaultField kLoopDefaults[] = {
    {F::kByte, CR::fullScaleFlag, 0}, {F::kFloat, CR::scale, 1600.0f}, {F::kInt, CR::fullScaleMode, 0}};
constexpr DefaultField kFullScaleDefaults[] = {
    {F::kByte, CR::fullScaleFlag, 0}, {F::kFloat, CR::scale, 2000.0f}, {F::kInt, CR::fullScaleMode, 0}};

struct KindDefaults {
    SensorKind kind;
    std::span<const DefaultField> fields;
};
// The last row serves every kind not listed.
constexpr KindDefaults kKindDefaults[] = {
    {SensorKind::PipeFlow, kPipeDefaults},        {SensorKind::LinearFine, kLinearFineDefaults},
    {SensorKind::OffsetFullScale, kLoopDefaults}, {SensorKind::FullScale, kFullScaleDefaults},
    {SensorKind::InverseSquare, kLinearDefaults}, {SensorKind::Proportional, kLinearDefaults},
    {SensorKind::Linear, kLinearDefaults},
};

void Put(Record r, const DefaultField& f) {
    switch (f.width) {
        case F::kByte: r[f.offset] = static_cast<std::uint8_t>(f.value); break;
        case F::kFloat: le::PutF32(r, f.offset, f.value); break;
        case F::kInt: le::PutI32(r, f.offset, static_cast<std::int32_t>(f.value)); break;
    }
}

}  // namespace

void SetDefaultChannelRecord(Record r, int kind) {
    const KindDefaults* chosen = &kKindDefaults[std::size(kKindDefaults) - 1];
    for (const KindDefaults& d : kKindDefaults)
        if (static_cast<int>(d.kind) == kind) chosen = &d;
    r[CR::sensorKind] = static_cast<std::uint8_t>(chosen->kind);
    for (const DefaultField& f : chosen->fields) Put(r, f);
    r[CR::calibrated] = 1;
    SanitiseChannelRecord(r);
}

float RawToValue(ChannelRecord* record, std::int16_t raw, bool imageValid, UnitsSetting units) {
    return RawToValueWide(record, raw, imageValid, units);
}

RawValueScaling::RawValueScaling(ChannelRecord* record, bool imageValid, UnitsSetting units,
                                 float multiplier) {
    if (!imageValid || record == nullptr) return;
    ChannelScaling s = ComputeChannelScaling(record->Span(), units);
    const std::uint8_t kind = KindOf(*record);
    if (IsKind(kind, SensorKind::Linear)) s.factor *= multiplier;
    if (IsKind(kind, SensorKind::InverseSquare) || IsKind(kind, SensorKind::Proportional)) {
        formula_ = IsKind(kind, SensorKind::Proportional) ? Formula::Proportional : Formula::InverseSquare;
        reference_ = NonZero(s.offset);
        referenceTerm_ = kPeriodScale / (reference_ * reference_);
        factor_ = s.factor;
    } else {
        formula_ = Formula::Linear;
        divisor_ = NonZero(s.factor);
        offset_ = s.offset;
    }
    const CR::OptionFields f = CR::OptionsOf(kind);
    if (le::I32(record->bytes, f.mode) == CR::kOptionsInForce) signRule_ = record->bytes[f.sign];
}

float RawToValueWide(ChannelRecord* record, std::int32_t raw, bool imageValid, UnitsSetting units) {
    return RawValueScaling(record, imageValid, units)(raw);
}

float RawToValueScaled(ChannelRecord* record, std::int16_t raw, int multiplier, UnitsSetting units) {
    return RawValueScaling(record, true, units, static_cast<float>(multiplier))(raw);
}

int EncodeValue(ChannelRecord* record, float value, bool imageValid, UnitsSetting units, std::int16_t* out) {
    return EncodeWith(record, value, imageValid, 1.0f, units, out);
}

int EncodeValueScaled(ChannelRecord* record, float value, int multiplier, UnitsSetting units,
                      std::int16_t* out) {
    return EncodeWith(record, value, true, static_cast<float>(multiplier), units, out);
}

ChannelUnits ChannelUnits::Engineering() {
    ChannelUnits u;
    u.SetFactor(1.0f);
    return u;
}

std::string_view ChannelUnits::Name() const {
    return le::Text(bytes, 0, kNameSize);
}
float ChannelUnits::Factor() const {
    return le::F32(bytes, kFactor);
}
float ChannelUnits::Offset() const {
    return le::F32(bytes, kOffset);
}
void ChannelUnits::SetName(std::string_view name) {
    le::PutText(bytes, 0, kNameSize, name);
}
void ChannelUnits::SetFactor(float factor) {
    le::PutF32(bytes, kFactor, factor);
}
void ChannelUnits::SetOffset(float offset) {
    le::PutF32(bytes, kOffset, offset);
}

float ScaleToDisplay(float value, float factor, float offset) {
    return value * NonZero(factor) + offset;
}

float ScaleFromDisplay(float value, float factor, float offset) {
    return (value - offset) / NonZero(factor);
}
