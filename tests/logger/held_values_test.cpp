// What a logger holds of a value an upload sends, by kind of value, logger family and upload
// road, and the values a download reads: each encodes back to the raw value it was read from.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logger/alarm_config.h"
#include "platform/le_bytes.h"

namespace {

namespace le = vt::le;
using CR = ChannelRecord;
using K = HeldValueKind;
using R = UploadRoad;

// A channel's sensor: kind, scale S and offset T, and the calibration (multiplier 0: none).
struct Sensor {
    std::uint8_t kind;
    float scale;
    float offset = 0.0f;
    float multiplier = 0.0f;
    float calibrationOffset = 0.0f;
};
constexpr Sensor kTenths{2, 0.1f};           // a pressure in steps of 0.1
constexpr Sensor kPulses{0, 1.0f};           // a flow of one unit a pulse
constexpr Sensor kHundredths{2, 0.01f, -3};  // steps of 0.01 from -3
constexpr Sensor kCalibrated{2, 0.1f, 0.0f, 1.5f, 0.3f};

// A logger of `type` whose channel 0 has `sensor`; `read`: its information block was read.
void Prepare(CAlarmConfig& c, std::uint8_t type, bool read, const Sensor& sensor) {
    c.ApplyLoggerType(type, 0);
    c.Image().valid = read ? 1 : 0;
    ChannelRecord* r = c.Channels().Record(0);
    ASSERT_NE(r, nullptr);
    SetDefaultChannelRecord(r->Span(), sensor.kind);
    le::PutF32(r->bytes, CR::scale, sensor.scale);
    le::PutF32(r->bytes, CR::scaleOffset, sensor.offset);
    r->bytes[CR::calibrated] = sensor.multiplier != 0.0f ? 1 : 0;
    le::PutF32(r->bytes, CR::multiplier, sensor.multiplier);
    le::PutF32(r->bytes, CR::calOffset, sensor.calibrationOffset);
}

struct HeldCase {
    const char* legend;
    std::uint8_t type;
    bool read;
    UploadEncoding encoding;
    Sensor sensor;
    HeldValueKind kind;
    float typed;
    std::optional<float> held;
};

constexpr UploadEncoding kSerial{R::Serial, 0};
constexpr UploadEncoding kSms900{R::Sms, 900};
constexpr UploadEncoding kSms1{R::Sms, 1};
constexpr UploadEncoding kFile900{R::CommandFile, 900};

const HeldCase kHeldCases[] = {
    // The binary protocol (type 56) and the ASCII command sets (type 3) over the serial link.
    {"binary level cut to its step", 56, true, kSerial, kTenths, K::Level, 7.75f, 7.7f},
    {"binary level on a step stays", 56, true, kSerial, kTenths, K::Level, 7.7f, 7.7f},
    {"a negative level is cut toward zero", 56, true, kSerial, kTenths, K::Level, -7.75f, -7.7f},
    {"binary rate of change", 56, true, kSerial, kTenths, K::RateOfChange, 0.37f, 0.3f},
    {"binary differential level", 56, true, kSerial, kTenths, K::Differential, 12.34f, 12.3f},
    {"binary hourly profile", 56, true, kSerial, kTenths, K::Profile, 7.75f, 7.7f},
    {"ASCII quarter-hour profile", 3, true, kSerial, kTenths, K::Profile, 7.75f, 7.7f},
    {"ASCII level of a pulse channel", 3, true, kSerial, kPulses, K::Level, 7.75f, 7.0f},
    {"ASCII level above an offset", 3, true, kSerial, kHundredths, K::Level, 7.759f, 7.75f},
    // Scale 0.1 calibrated by 1.5 and 0.3: steps of 1/15 from -0.02; 7.77 lies in step 116.
    {"level of a calibrated channel", 56, true, kSerial, kCalibrated, K::Level, 7.77f, 116.0f / 15 - 0.02f},
    {"a level beyond the logger's range", 56, true, kSerial, kTenths, K::Level, 4000.0f, std::nullopt},
    {"before the logger was read its scaling is not known", 56, false, kSerial, kTenths, K::Level, 7.75f,
     std::nullopt},
    // The memory loggers keep floats.
    {"memory logger level", 14, true, kSerial, kTenths, K::Level, 7.75f, 7.75f},
    {"memory logger eight-point profile", 15, true, kSerial, kTenths, K::Profile, 7.75f, 7.75f},
    {"memory logger command file", 14, true, kFile900, kPulses, K::Level, 7.7505f, 7.7505f},
    // SMS and command files: levels in sample-rate steps, the rest in the channel's own.
    {"SMS level of a pulse channel at 15 minutes", 12, true, kSms900, kPulses, K::Level, 7.7505f, 7.75f},
    {"SMS level of a pulse channel at one second", 12, true, kSms1, kPulses, K::Level, 7.75f, 7.0f},
    {"SMS level of a pulse channel out of range at 15 minutes", 12, true, kSms900, kPulses, K::Level, 40.0f,
     std::nullopt},
    {"SMS level of a pressure channel", 12, true, kSms900, kTenths, K::Level, 7.75f, 7.7f},
    {"SMS profile of a pulse channel", 12, true, kSms900, kPulses, K::Profile, 7.75f, 7.0f},
    {"SMS memory logger level", 14, true, kSms900, kPulses, K::Level, 7.7505f, 7.75f},
    {"SMS memory logger differential", 14, true, kSms900, kTenths, K::Differential, 2.25f, 2.2f},
    {"SMS memory logger profiles are not carried", 14, true, kSms900, kPulses, K::Profile, 7.7505f, 7.7505f},
    // An SMS carries no rate of change to a memory logger: the value stays as typed, never cut to
    // a step of the channel's scaling (0.57 on a channel in steps of 0.1).
    {"SMS memory logger rate of change is not carried", 14, true, kSms900, kTenths, K::RateOfChange, 0.57f,
     0.57f},
    {"remote level without a sample rate", 12, true, UploadEncoding{R::Sms, 0}, kPulses, K::Level, 7.75f,
     std::nullopt},
    // A logger never read: the remote levels are scaled, its other values go unscaled.
    {"command file level of a logger never read", 12, false, kFile900, kTenths, K::Level, 7.75f, 7.7f},
    {"command file profile of a logger never read", 12, false, kFile900, kTenths, K::Profile, 7.75f, 7.0f},
    {"command file rate of change", 12, true, kFile900, kTenths, K::RateOfChange, 1.25f, 1.2f},
};

TEST(HeldValues, EachKindIsHeldAsItsRoadEncodesIt) {
    for (const HeldCase& k : kHeldCases) {
        SCOPED_TRACE(k.legend);
        CAlarmConfig c;
        Prepare(c, k.type, k.read, k.sensor);
        const std::optional<float> held = c.HeldDisplayValue(0, k.kind, k.typed, k.encoding);
        ASSERT_EQ(held.has_value(), k.held.has_value()) << (held ? *held : 0.0f);
        if (held) {
            EXPECT_FLOAT_EQ(*held, *k.held);
        }
    }
}

// In display units: a channel shown in feet holds its metre steps, shown in feet.
TEST(HeldValues, DisplayUnitsShowTheStepTheLoggerHolds) {
    CAlarmConfig c;
    Prepare(c, 56, true, kTenths);
    ChannelUnits feet = ChannelUnits::Engineering();
    feet.SetName("ft");
    feet.SetFactor(3.28084f);
    c.SetChannelUnits(0, feet);
    const std::optional<float> held = c.HeldDisplayValue(0, K::Level, 25.5f, kSerial);  // 7.7724 m
    ASSERT_TRUE(held.has_value());
    EXPECT_NEAR(*held, 7.7 * 3.28084, 1e-5);
    EXPECT_EQ(c.HeldDisplayValue(16, K::Level, 1.0f, kSerial), std::nullopt);
}

// The raw value the upload writes of a display value, with the channel's units.
std::int16_t RawOf(CAlarmConfig& c, float display) {
    std::int16_t raw = 0;
    c.EncodeValue(0, c.FromDisplayUnits(0, display), &raw);
    return raw;
}

// Every value typed on a channel whose steps a float does not hit exactly, shown in units of
// their own: the value held lies in the step the typed one goes to, within a step of it, and
// holding it again, or storing it and showing it from the model, changes nothing. So a value
// shown and taken again is written as shown.
TEST(HeldValues, AHeldValueIsTheStepOfTheTypedValueAndStaysThere) {
    const Sensor sensors[] = {kTenths, kHundredths, kCalibrated, {2, 0.003f}};
    const float factors[] = {1.0f, 3.28084f, 0.001f};
    for (const Sensor& sensor : sensors) {
        for (const float factor : factors) {
            SCOPED_TRACE(testing::Message() << "scale " << sensor.scale << ", units factor " << factor);
            CAlarmConfig c;
            Prepare(c, 56, true, sensor);
            ChannelUnits units = ChannelUnits::Engineering();
            units.SetFactor(factor);
            units.SetOffset(factor == 1.0f ? 0.0f : 12.5f);
            c.SetChannelUnits(0, units);
            int moved = 0;
            for (int i = -3000; i <= 3000; ++i) {
                const float engineering = static_cast<float>(i) * 0.0373f;
                const float typed = c.ToDisplayUnits(0, engineering);
                const std::optional<float> held = c.HeldDisplayValue(0, K::Level, typed, kSerial);
                std::int16_t raw = 0;
                ASSERT_EQ(held.has_value(), c.EncodeValue(0, engineering, &raw) == 1) << typed;
                if (!held) continue;
                ASSERT_EQ(RawOf(c, *held), RawOf(c, typed)) << typed << " held as " << *held;
                const float again = c.HeldDisplayValue(0, K::Level, *held, kSerial).value_or(NAN);
                ASSERT_EQ(again, *held) << typed;
                // Stored into the model and shown from there, it shows the same.
                const float stored = c.FromDisplayUnits(0, *held);
                ASSERT_EQ(c.HeldDisplayValueOfModel(0, K::Level, stored, kSerial).value_or(NAN), *held)
                    << typed;
                const float step = std::fabs(c.ToDisplayUnits(0, c.RawToValue(0, 1)) -
                                             c.ToDisplayUnits(0, c.RawToValue(0, 0)));
                ASSERT_LE(std::fabs(*held - typed), step * 1.001f) << typed;
                if (*held != typed) ++moved;
            }
            EXPECT_GT(moved, 0) << "no value lay between two steps";
        }
    }
}

// A download's values, uploaded again unchanged, write the raw values they were read from: on
// channels whose scaling a float does not invert exactly, a value read sat a float step below
// its own step and went back one step lower. Levels, rates, differentials and both profile
// families, every raw value the logger can hold.
TEST(HeldValues, EveryValueADownloadReadsIsWrittenBackAsItWasRead) {
    const Sensor sensors[] = {kTenths, kHundredths, kCalibrated, {2, 0.01f}, {0, 0.5f}};
    for (const Sensor& sensor : sensors) {
        SCOPED_TRACE(testing::Message() << "scale " << sensor.scale << ", offset " << sensor.offset);
        CAlarmConfig c;
        Prepare(c, 56, true, sensor);
        int changed = 0;
        std::array<std::uint8_t, CAlarmConfig::kLevelRecordSize> record{};
        for (int raw = -32768; raw <= 32767; raw += 4) {
            for (int w = 0; w < 4; ++w) le::PutI16(record, 2 * w, static_cast<std::int16_t>(raw + w));
            c.SetLevelsRaw(0, record, 1);
            const std::int16_t* back = c.EncodeAlarmLevels(0);
            ASSERT_NE(back, nullptr) << raw;
            // The record holds upper, lower, minimum night and rate; the encoder lower first.
            const std::array<int, 4> read = {raw, raw + 1, raw + 2, raw + 3};
            for (int w = 0; w < 4; ++w) changed += back[w] != read[static_cast<std::size_t>(w)] ? 1 : 0;
        }
        EXPECT_EQ(changed, 0) << "levels or rates written back other than read";

        changed = 0;
        std::array<std::uint8_t, CAlarmConfig::kHourlyBlockSize> hourly{};
        std::array<std::uint8_t, CAlarmConfig::kQuarterHourBlockSize> quarter{};
        for (int base = -32768; base <= 32767; base += 672) {
            for (std::size_t i = 0; i < hourly.size() / 2; ++i)
                le::PutI16(hourly, 2 * i,
                           static_cast<std::int16_t>(std::min(base + static_cast<int>(i), 32767)));
            for (std::size_t i = 0; i < quarter.size() / 2; ++i)
                le::PutI16(quarter, 2 * i,
                           static_cast<std::int16_t>(std::min(base + static_cast<int>(i), 32767)));
            c.SetHourlyProfilesRaw(0, hourly);
            c.SetQuarterHourProfilesRaw(0, quarter);
            const std::int16_t* h = c.EncodeHourlyProfiles(0);
            const std::int16_t* q = c.EncodeQuarterHourProfiles(0);
            ASSERT_TRUE(h != nullptr && q != nullptr) << base;
            for (std::size_t i = 0; i < hourly.size() / 2; ++i) changed += h[i] != le::I16(hourly, 2 * i);
            for (std::size_t i = 0; i < quarter.size() / 2; ++i) changed += q[i] != le::I16(quarter, 2 * i);
            std::int16_t differential = static_cast<std::int16_t>(base + 7);
            std::array<std::uint8_t, 2> two{};
            le::PutI16(two, 0, differential);
            c.SetDifferentialLevelRaw(3, 0, two.data());
            const std::int16_t* d = c.EncodeDifferentialLevel(3, 0);
            ASSERT_NE(d, nullptr);
            changed += *d != differential;
        }
        EXPECT_EQ(changed, 0) << "profile or differential values written back other than read";
    }
}

// What a download keeps of a raw value is the scaled value, or a float step from it.
TEST(HeldValues, AValueReadIsTheScaledValueToAFloatStep) {
    CAlarmConfig c;
    Prepare(c, 56, true, kHundredths);
    for (int raw = -32768; raw <= 32767; raw += 7) {
        const float scaled = c.RawToValue(0, static_cast<std::int16_t>(raw));
        const float kept = c.ValueOfRaw(0, static_cast<std::int16_t>(raw));
        ASSERT_LE(std::fabs(kept - scaled), 64 * std::fabs(std::nextafter(scaled, INFINITY) - scaled)) << raw;
    }
    c.Image().valid = 0;
    EXPECT_EQ(c.ValueOfRaw(0, 1234), 1234.0f) << "an image never read holds raw values";
}

}  // namespace
