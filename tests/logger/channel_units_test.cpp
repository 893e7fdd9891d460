#include "logger/channel_units.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "logger/profile_builder.h"
#include "platform/le_bytes.h"

namespace {

namespace le = vt::le;
using CR = ChannelRecord;

// One field of a test record.
struct Field {
    std::size_t offset;
    char width;  // 'b' byte, 'i' int32, 'f' float32
    double value;
};

ChannelRecord MakeRecord(std::uint8_t kind, std::initializer_list<Field> fields) {
    ChannelRecord r;
    r.bytes[CR::sensorKind] = kind;
    for (const Field& f : fields) {
        switch (f.width) {
            case 'b': r.bytes[f.offset] = static_cast<std::uint8_t>(f.value); break;
            case 'i': le::PutI32(r.bytes, f.offset, static_cast<std::int32_t>(f.value)); break;
            default: le::PutF32(r.bytes, f.offset, static_cast<float>(f.value)); break;
        }
    }
    return r;
}

struct RawValue {
    std::int16_t raw;
    double value;
};

// The scaling of every sensor kind: a record, the units setting, and raw values with the
// engineering values they stand for (worked out by hand from the sensor's formula).
struct ScalingCase {
    const char* legend;
    ChannelRecord record;
    UnitsSetting units;
    std::vector<RawValue> pairs;
    std::vector<std::int16_t> roundTrip;  // raw values whose value encodes back within one step
};

std::vector<ScalingCase> ScalingCases() {
    const std::vector<std::int16_t> wide = {-30000, -1234, -1, 0, 1, 77, 400, 2000, 30000};
    // The period kinds read raw 0 as their reference, and kind 5 takes only positive periods;
    // near its reference a float value holds too few digits to come back within one step.
    const std::vector<std::int16_t> nonZero = {-30000, -1234, -1, 1, 77, 400, 2000, 30000};
    const std::vector<std::int16_t> positive = {1, 77, 400, 2000, 10000};
    const UnitsSetting m = UnitsSetting::Metric;
    // A pipe of unit size and factor K 17, read in each unit setting.
    const ChannelRecord unitPipe = MakeRecord(1, {{CR::diameter, 'f', 1},
                                                  {CR::pipeE, 'f', 1},
                                                  {CR::pipeF, 'f', 1},
                                                  {CR::pipeG, 'f', 1},
                                                  {CR::pipeK, 'f', 17},
                                                  {CR::pipeJ, 'f', 1}});
    return {
        {"kind 0: raw x S + T",
         MakeRecord(0, {{CR::scale, 'f', 2}, {CR::scaleOffset, 'f', 5}}),
         m,
         {{10, 25}, {-3, -1}, {0, 5}},
         wide},
        {"kind 0 calibrated: M 2, N 10",
         MakeRecord(0, {{CR::calibrated, 'b', 1},
                        {CR::scale, 'f', 1},
                        {CR::multiplier, 'f', 2},
                        {CR::calOffset, 'f', 10}}),
         m,
         {{30, 10}, {10, 0}},
         wide},
        {"kind 0 calibrated, scale 0.5 and M 4",
         MakeRecord(0, {{CR::calibrated, 'b', 1},
                        {CR::scale, 'f', 0.5},
                        {CR::multiplier, 'f', 4},
                        {CR::calOffset, 'f', 3}}),
         m,
         {{8, 0.625}, {0, -0.375}},
         wide},
        {"kind 1: pipe of the defaults",
         MakeRecord(1, {{CR::calibrated, 'b', 1},
                        {CR::multiplier, 'f', 1},
                        {CR::diameter, 'f', 1},
                        {CR::pipeE, 'f', 1},
                        {CR::pipeF, 'f', 1},
                        {CR::pipeG, 'f', 1},
                        {CR::pipeK, 'f', 17},
                        {CR::pipeJ, 'f', 1}}),
         m,
         {{1000, 0.6421022685}, {-1000, -0.6421022685}},
         wide},
        {"kind 1 in US gallons", unitPipe, UnitsSetting::UsGallons, {{1000, 2.430613927}}, wide},
        {"kind 1 in imperial gallons", unitPipe, UnitsSetting::ImperialGallons, {{1000, 2.919054702}}, wide},
        {"kind 1 sized in inches",
         MakeRecord(1, {{CR::inchFlag, 'b', 1},
                        {CR::diameter, 'f', 1},
                        {CR::pipeE, 'f', 1},
                        {CR::pipeF, 'f', 1},
                        {CR::pipeG, 'f', 1},
                        {CR::pipeK, 'f', 17},
                        {CR::pipeJ, 'f', 1}}),
         m,
         {{1000, 362.9495002}},
         wide},
        {"kind 1: a 100 mm pipe, J 2",
         MakeRecord(1, {{CR::diameter, 'f', 100},
                        {CR::pipeE, 'f', 10},
                        {CR::pipeF, 'f', 5},
                        {CR::pipeG, 'f', 0.1},
                        {CR::pipeK, 'f', 10},
                        {CR::pipeJ, 'f', 2}}),
         m,
         {{1000, 3498.948818}},
         wide},
        {"kind 2: S 0.1", MakeRecord(2, {{CR::scale, 'f', 0.1}}), m, {{123, 12.3}, {-50, -5}}, wide},
        {"kind 2: S 0 is taken as 1 (and stays 0)",
         MakeRecord(2, {{CR::scaleOffset, 'f', 1.5}}),
         m,
         {{5, 6.5}},
         wide},
        {"kind 3: 400..2000 over 0..1600",
         MakeRecord(3, {{CR::scale, 'f', 1600}}),
         m,
         {{400, 0}, {2000, 1600}, {1200, 800}},
         wide},
        {"kind 3 with zero 100",
         MakeRecord(3, {{CR::scale, 'f', 1600},
                        {CR::fullScaleMode, 'i', 1},
                        {CR::zeroSwitch, 'b', 1},
                        {CR::zeroValue, 'f', 100}}),
         m,
         {{400, 100}, {2000, 1600}},
         wide},
        {"kind 3: zero value without the zero switch is not used",
         MakeRecord(3, {{CR::scale, 'f', 1600}, {CR::fullScaleMode, 'i', 1}, {CR::zeroValue, 'f', 100}}),
         m,
         {{400, 0}},
         wide},
        {"kind 4: 0..2000 over 0..2000", MakeRecord(4, {{CR::scale, 'f', 2000}}), m, {{1000, 1000}}, wide},
        {"kind 4, divisor 1000",
         MakeRecord(4, {{CR::scale, 'f', 2000}, {CR::divisorBit, 'b', 1}}),
         m,
         {{1000, 2000}},
         wide},
        {"kind 4 with zero 500",
         MakeRecord(4, {{CR::scale, 'f', 2000},
                        {CR::fullScaleMode, 'i', 1},
                        {CR::zeroSwitch, 'b', 1},
                        {CR::zeroValue, 'f', 500}}),
         m,
         {{1000, 1250}, {0, 500}},
         wide},
        {"kind 5: S 2, reference 100",
         MakeRecord(5, {{CR::scale, 'f', 2}, {CR::scaleOffset, 'f', 100}}),
         m,
         {{1000, 763.0495059}, {500, -2947.801976}, {0, -121695.0494}},
         positive},
        {"kind 5: calibration is never applied",
         MakeRecord(5, {{CR::calibrated, 'b', 1},
                        {CR::multiplier, 'f', 3},
                        {CR::scale, 'f', 2},
                        {CR::scaleOffset, 'f', 100}}),
         m,
         {{1000, 763.0495059}},
         positive},
        {"kind 6: period of the raw value",
         MakeRecord(6, {{CR::scale, 'f', 3}, {CR::scaleOffset, 'f', 9}}),
         m,
         {{1000, 127.15658}, {-1000, -127.15658}, {0, 1.1444092}},
         nonZero},
        {"kind 9: identity",
         MakeRecord(9, {{CR::scale, 'f', 3}, {CR::scaleOffset, 'f', 9}}),
         m,
         {{1000, 1000}, {-7, -7}},
         wide},
        {"kind 9 calibrated: M 2",
         MakeRecord(9, {{CR::calibrated, 'b', 1}, {CR::multiplier, 'f', 2}, {CR::calOffset, 'f', 4}}),
         m,
         {{10, 3}},
         wide},
    };
}

TEST(ChannelScalingTest, RawValuesOfEveryKind) {
    for (ScalingCase& c : ScalingCases()) {
        SCOPED_TRACE(c.legend);
        for (const RawValue& p : c.pairs) {
            ChannelRecord r = c.record;
            EXPECT_NEAR(RawToValue(&r, p.raw, true, c.units), p.value,
                        1e-5 * std::max(1.0, std::fabs(p.value)))
                << "raw " << p.raw;
        }
    }
}

// Every raw value turns into an engineering value that encodes back to within one raw step.
TEST(ChannelScalingTest, EncodingGoesBackWithinOneRawStep) {
    for (ScalingCase& c : ScalingCases()) {
        SCOPED_TRACE(c.legend);
        for (std::int16_t raw : c.roundTrip) {
            ChannelRecord r = c.record;
            const float value = RawToValue(&r, raw, true, c.units);
            std::int16_t back = 0x5555;
            ASSERT_EQ(EncodeValue(&r, value, true, c.units, &back), kValueFits) << "raw " << raw;
            EXPECT_LE(std::abs(back - raw), 1) << "raw " << raw << " value " << value << " back " << back;
        }
    }
}

TEST(ChannelScalingTest, WritesBackDefaultsAndCalibratedFlag) {
    struct Case {
        const char* legend;
        ChannelRecord record;
        std::size_t field;
        char width;
        double expected;
    };
    const Case cases[] = {
        {"kind 0: scale 0 becomes 1", MakeRecord(0, {}), CR::scale, 'f', 1.0},
        {"kind 2: scale 0 is not written", MakeRecord(2, {}), CR::scale, 'f', 0.0},
        {"kind 1: J 0 becomes 1", MakeRecord(1, {{CR::diameter, 'f', 1}}), CR::pipeJ, 'f', 1.0},
        {"calibrated: multiplier 0 becomes 1", MakeRecord(0, {{CR::calibrated, 'b', 1}}), CR::multiplier, 'f',
         1.0},
        {"not calibrated: multiplier 0 stays", MakeRecord(0, {}), CR::multiplier, 'f', 0.0},
        {"kind 3 turns calibration on", MakeRecord(3, {}), CR::calibrated, 'b', 1},
        {"kind 4 turns calibration on", MakeRecord(4, {}), CR::calibrated, 'b', 1},
        {"kind 5 turns calibration off", MakeRecord(5, {{CR::calibrated, 'b', 1}}), CR::calibrated, 'b', 0},
        {"kind 6 turns calibration off", MakeRecord(6, {{CR::calibrated, 'b', 1}}), CR::calibrated, 'b', 0},
        {"kind 2 keeps calibration off", MakeRecord(2, {}), CR::calibrated, 'b', 0},
        {"kind 9 keeps calibration on", MakeRecord(9, {{CR::calibrated, 'b', 1}}), CR::calibrated, 'b', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord r = c.record;
        ComputeChannelScaling(r.Span());
        if (c.width == 'b')
            EXPECT_EQ(r.bytes[c.field], c.expected);
        else
            EXPECT_EQ(le::F32(r.bytes, c.field), static_cast<float>(c.expected));
    }
}

// The sign rule of each kind group, in force only with the group's option mode 1.
TEST(ChannelScalingTest, SignRulesOfEachKindGroup) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        std::size_t modeAt;
        std::int32_t mode;
        std::size_t signAt;
        std::uint8_t rule;
        std::int16_t raw;
        float expected;
    };
    const Case cases[] = {
        {"negative to 0", 0, 62, 1, 71, 1, -5, 0},
        {"negative to 0 without the options", 0, 62, 0, 71, 1, -5, -5},
        {"negative to 0 leaves a positive", 0, 62, 1, 71, 1, 5, 5},
        {"positive to 0", 2, 62, 1, 71, 2, 5, 0},
        {"absolute", 0, 62, 1, 71, 3, -5, 5},
        {"negated absolute", 0, 62, 1, 71, 4, 5, -5},
        {"rule 5 changes nothing", 0, 62, 1, 71, 5, -5, -5},
        {"pipe kind: its own fields", 1, 80, 1, 89, 3, -5, 5},
        {"pipe kind ignores the linear fields", 1, 62, 1, 71, 3, -5, -5},
        {"full-scale kind: its own fields", 4, 58, 1, 67, 1, -5, 0},
        {"unknown kind uses the linear fields", 12, 62, 1, 71, 4, 5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord r =
            MakeRecord(c.kind, {{c.modeAt, 'i', static_cast<double>(c.mode)}, {c.signAt, 'b', 0}});
        r.bytes[c.signAt] = c.rule;
        if (c.kind == 1) {
            // A pipe value of exactly 1: D² x π/4 x (100 − H)% x (100 − K)% / 1000 with H 0 and K 0.
            le::PutF32(r.bytes, CR::diameter, static_cast<float>(std::sqrt(4000.0 / 3.1415926535)));
            le::PutF32(r.bytes, CR::pipeJ, 1.0f);
            le::PutF32(r.bytes, CR::pipeF, 0.0f);
        }
        if (c.kind == 4) {
            le::PutF32(r.bytes, CR::scale, 2000.0f);
            le::PutF32(r.bytes, CR::multiplier, 1.0f);
        }
        if (c.kind == 0 || c.kind == 2) le::PutF32(r.bytes, CR::scale, 1.0f);
        EXPECT_NEAR(RawToValue(&r, c.raw, true), c.expected, 1e-4);
    }
}

// Channel records whose scaling takes a branch of its own: spans of zero, defaults read for
// zeros, negative factors and multipliers, the kinds that switch the calibration, sign rules in
// force for each kind group, and fields that hold no number. All in metric units.
std::vector<std::pair<const char*, ChannelRecord>> ScalingEdgeRecords() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Field fullScaleZero = {CR::zeroSwitch, 'b', 1};
    const Field fullScaleOptions = {CR::fullScaleMode, 'i', 1};
    return {
        {"kind 0: scale 0 is read as 1", MakeRecord(0, {{CR::scaleOffset, 'f', 3}})},
        {"kind 0: a negative scale", MakeRecord(0, {{CR::scale, 'f', -2}, {CR::scaleOffset, 'f', 1}})},
        {"kind 2: a negative scale", MakeRecord(2, {{CR::scale, 'f', -0.25}})},
        {"kind 0 calibrated: multiplier 0 is read as 1",
         MakeRecord(0, {{CR::calibrated, 'b', 1}, {CR::scale, 'f', 0.1}, {CR::calOffset, 'f', 4}})},
        {"kind 0 calibrated: a negative multiplier",
         MakeRecord(0, {{CR::calibrated, 'b', 1}, {CR::multiplier, 'f', -3}, {CR::calOffset, 'f', 2}})},
        {"kind 1: J 0 and no diameter (pipe value 0)", MakeRecord(1, {})},
        {"kind 3: X 0", MakeRecord(3, {})},
        {"kind 3: zero span (X equals Z)",
         MakeRecord(3, {{CR::scale, 'f', 100}, fullScaleOptions, fullScaleZero, {CR::zeroValue, 'f', 100}})},
        {"kind 4: zero span, multiplier 0",
         MakeRecord(4, {{CR::scale, 'f', 500}, fullScaleOptions, fullScaleZero, {CR::zeroValue, 'f', 500}})},
        {"kind 4: a negative full scale", MakeRecord(4, {{CR::scale, 'f', -2000}})},
        {"kind 5: reference 0 is taken as 1", MakeRecord(5, {{CR::scale, 'f', 2}})},
        {"kind 5: a negative scale", MakeRecord(5, {{CR::scale, 'f', -2}, {CR::scaleOffset, 'f', 100}})},
        {"kind 6 calibrated: the calibration is switched off",
         MakeRecord(6, {{CR::calibrated, 'b', 1}, {CR::multiplier, 'f', 5}})},
        {"kind 0: absolute value in force",
         MakeRecord(0, {{CR::scale, 'f', 1}, {CR::optionMode, 'i', 1}, {CR::signRule, 'b', 3}})},
        {"kind 1: negative to 0 in force",
         MakeRecord(1, {{CR::diameter, 'f', 30}, {CR::pipeMode, 'i', 1}, {CR::pipeSign, 'b', 1}})},
        {"kind 4: positive to 0 in force",
         MakeRecord(4, {{CR::scale, 'f', 2000}, fullScaleOptions, {CR::fullScaleSign, 'b', 2}})},
        {"kind 5: negated absolute in force", MakeRecord(5, {{CR::scale, 'f', 2},
                                                             {CR::scaleOffset, 'f', 100},
                                                             {CR::optionMode, 'i', 1},
                                                             {CR::signRule, 'b', 4}})},
        {"kind 9: a sign rule without the options",
         MakeRecord(9, {{CR::optionMode, 'i', 2}, {CR::signRule, 'b', 1}})},
        {"kind 0: a NaN scale", MakeRecord(0, {{CR::scale, 'f', nan}})},
        {"kind 2: an infinite offset", MakeRecord(2, {{CR::scale, 'f', 0.5}, {CR::scaleOffset, 'f', inf}})},
    };
}

// A whole series converts to exactly the floats that its values give one by one, and leaves the
// record as the values one by one leave it (the defaults and the calibrated flag written back).
TEST(ChannelScalingTest, SeriesConvertsToTheFloatsOfEachValueAlone) {
    // Raw 0 lies inside the series too: the period kinds read it as their reference.
    const std::vector<std::int32_t> narrow = {0, -32768, -30000, -1234, -1, 0, 1, 77, 400, 2000, 32767};
    std::vector<std::int32_t> wide = narrow;
    for (const std::int32_t v : {std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), 100000, 16777217, -16777217})
        wide.push_back(v);
    struct Case {
        std::string legend;
        ChannelRecord record;
        UnitsSetting units;
    };
    std::vector<Case> cases;
    for (const ScalingCase& c : ScalingCases()) cases.push_back({c.legend, c.record, c.units});
    for (const auto& [legend, record] : ScalingEdgeRecords())
        cases.push_back({legend, record, UnitsSetting::Metric});
    for (const Case& c : cases) {
        for (const std::uint8_t code : {std::uint8_t{4}, std::uint8_t{5}}) {
            SCOPED_TRACE(testing::Message() << c.legend << ", storage code " << int(code));
            const std::vector<std::int32_t>& raws = code == 4 ? narrow : wide;
            const std::size_t size = code == 4 ? 2 : 4;
            std::vector<std::uint8_t> bytes(raws.size() * size);
            ChannelRecord one = c.record;
            std::vector<float> expected;
            for (std::size_t i = 0; i < raws.size(); ++i) {
                if (size == 2) {
                    le::PutI16(bytes, i * size, static_cast<std::int16_t>(raws[i]));
                    expected.push_back(RawToValue(&one, static_cast<std::int16_t>(raws[i]), true, c.units));
                } else {
                    le::PutI32(bytes, i * size, raws[i]);
                    expected.push_back(RawToValueWide(&one, raws[i], true, c.units));
                }
            }
            ChannelRecord series = c.record;
            const std::vector<float> values = ConvertSeries(code, bytes, series, c.units);
            ASSERT_EQ(values.size(), raws.size());
            for (std::size_t i = 0; i < raws.size(); ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(expected[i]))
                    << "raw " << raws[i] << ": " << values[i] << " against " << expected[i];
            EXPECT_EQ(series.bytes, one.bytes);
        }
    }
}

TEST(ChannelScalingTest, InvalidImageAndUnboundChannelConvertUnscaled) {
    ChannelRecord r = MakeRecord(0, {{CR::scale, 'f', 2}, {CR::scaleOffset, 'f', 5}});
    EXPECT_EQ(RawToValue(&r, 10, false), 10.0f);
    EXPECT_EQ(RawToValue(nullptr, 10, true), 10.0f);
    std::int16_t out = 0;
    EXPECT_EQ(EncodeValue(&r, 12.7f, false, UnitsSetting::Metric, &out), kValueFits);
    EXPECT_EQ(out, 12);
    EXPECT_EQ(EncodeValue(nullptr, -12.7f, true, UnitsSetting::Metric, &out), kValueFits);
    EXPECT_EQ(out, -12);
    EXPECT_EQ(EncodeValueScaled(nullptr, 7.5f, 10, UnitsSetting::Metric, &out), kValueFits);
    EXPECT_EQ(out, 7);
    // The scaled encoding scales whatever the image says: 25 is raw 10 on this channel.
    EXPECT_EQ(EncodeValueScaled(&r, 25.0f, 1, UnitsSetting::Metric, &out), kValueFits);
    EXPECT_EQ(out, 10);
}

// What fits 16 bits: truncation toward zero, the edges of the range, and values no integer holds.
TEST(ChannelScalingTest, EncodingFitsSixteenBitsOrSaysSo) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        float scale;
        float offset;
        float value;
        int fits;
        std::int16_t raw;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"32767.9 truncates to 32767", 0, 1, 0, 32767.9f, kValueFits, 32767},
        {"32768 is one too many; its low bits are kept", 0, 1, 0, 32768.0f, kValueDoesNotFit, -32768},
        {"-32768.5 truncates to -32768", 0, 1, 0, -32768.5f, kValueFits, -32768},
        {"-32769 is one too few", 0, 1, 0, -32769.0f, kValueDoesNotFit, 32767},
        {"-0.9 truncates toward zero", 0, 1, 0, -0.9f, kValueFits, 0},
        // The value, its offset and factor are floats and so is their arithmetic: 0.7f x 10 is
        // 7.0f, where the same numbers taken as doubles give 6.99999988 and raw 6.
        {"0.7 on scale 0.1 is raw 7", 2, 0.1f, 0, 0.7f, kValueFits, 7},
        {"a scaled value beyond 16 bits", 2, 0.5f, 0, 20000.0f, kValueDoesNotFit, -25536},
        {"beyond 32 bits", 0, 1, 0, 1e10f, kValueDoesNotFit, 0},
        {"far below 32 bits", 0, 1, 0, -3e9f, kValueDoesNotFit, 0},
        {"NaN", 0, 1, 0, nan, kValueDoesNotFit, 0},
        {"infinity", 0, 1, 0, inf, kValueDoesNotFit, 0},
        {"minus infinity", 2, 0.1f, 0, -inf, kValueDoesNotFit, 0},
        {"a NaN scale", 2, nan, 0, 1.0f, kValueDoesNotFit, 0},
        {"kind 5 at the reference value", 5, 1, 100, 1000.0f, kValueDoesNotFit, 0},
        {"kind 5 beyond the reference value", 5, 1, 100, 5000.0f, kValueDoesNotFit, 0},
        {"kind 5 with scale 0", 5, 0, 100, 10.0f, kValueDoesNotFit, 0},
        {"kind 5 below the reference", 5, 2, 100, 763.0495f, kValueFits, 1000},
        {"kind 6", 6, 1, 0, 127.15658f, kValueFits, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord r = MakeRecord(c.kind, {{CR::scale, 'f', c.scale}, {CR::scaleOffset, 'f', c.offset}});
        std::int16_t out = 0x1234;
        EXPECT_EQ(EncodeValue(&r, c.value, true, UnitsSetting::Metric, &out), c.fits);
        if (c.kind >= 5 && c.fits == kValueFits)
            EXPECT_LE(std::abs(out - c.raw), 1) << out;
        else
            EXPECT_EQ(out, c.raw);
    }
}

// The period kinds truncate exactly: a period is multiplied by 78643200 and then by 1e-7. The
// periods chosen give whole raw values (3125/8192 x 7.86432 = 3), which a single product of
// the two factors would leave just below.
TEST(ChannelScalingTest, PeriodEncodingTruncatesWholeStepsExactly) {
    struct Case {
        const char* legend;
        std::uint8_t kind;
        float reference;
        float value;
        std::int16_t raw;
    };
    const Case cases[] = {
        {"kind 6: 3125/8192", 6, 0, 0.3814697265625f, 3},
        {"kind 6: 25000/8192", 6, 0, 3.0517578125f, 24},
        {"kind 6: -50000/8192", 6, 0, -6.103515625f, -48},
        // Value 0 leaves the reference itself as the period.
        {"kind 5 at value 0: reference 3125/8192", 5, 0.3814697265625f, 0, 3},
        {"kind 5 at value 0: reference 25000/8192", 5, 3.0517578125f, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord r = MakeRecord(c.kind, {{CR::scale, 'f', 1}, {CR::scaleOffset, 'f', c.reference}});
        std::int16_t out = 0x1234;
        EXPECT_EQ(EncodeValue(&r, c.value, true, UnitsSetting::Metric, &out), kValueFits);
        EXPECT_EQ(out, c.raw);
    }
}

// The multiplier scales only kind 0.
TEST(ChannelScalingTest, ScaledEncodingMultipliesKindZeroOnly) {
    struct Case {
        std::uint8_t kind;
        int multiplier;
        std::int16_t raw;
    };
    const Case cases[] = {{0, 10, 1230}, {0, 1, 123}, {2, 10, 123}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " x" << c.multiplier);
        ChannelRecord r = MakeRecord(c.kind, {{CR::scale, 'f', 0.1}});
        std::int16_t out = -1;
        EXPECT_EQ(EncodeValueScaled(&r, 12.3f, c.multiplier, UnitsSetting::Metric, &out), kValueFits);
        EXPECT_EQ(out, c.raw);
    }
}

TEST(SetDefaultChannelRecordTest, FieldsOfEachKind) {
    struct Case {
        const char* legend;
        int kind;
        std::uint8_t kindByte;
        std::vector<Field> expected;
    };
    const Case cases[] = {
        {"pipe",
         1,
         1,
         {{CR::pipeFlag, 'b', 0},
          {CR::inchFlag, 'b', 0},
          {CR::diameter, 'f', 1},
          {CR::pipeE, 'f', 1},
          {CR::pipeF, 'f', 1},
          {CR::pipeG, 'f', 1},
          {CR::pipeK, 'f', 17},
          {CR::pipeJ, 'f', 1}}},
        {"linear fine", 2, 2, {{CR::scale, 'f', 0.1}, {CR::scaleOffset, 'f', 0}, {CR::scaleFlag, 'b', 0}}},
        {"offset full scale", 3, 3, {{CR::fullScaleFlag, 'b', 0}, {CR::scale, 'f', 1600}}},
        {"full scale", 4, 4, {{CR::fullScaleFlag, 'b', 0}, {CR::scale, 'f', 2000}}},
        {"inverse square", 5, 5, {{CR::scale, 'f', 1}, {CR::scaleOffset, 'f', 0}, {CR::scaleFlag, 'b', 0}}},
        {"proportional", 6, 6, {{CR::scale, 'f', 1}, {CR::scaleOffset, 'f', 0}, {CR::scaleFlag, 'b', 0}}},
        {"linear", 0, 0, {{CR::scale, 'f', 1}, {CR::scaleOffset, 'f', 0}, {CR::scaleFlag, 'b', 0}}},
        {"unknown kind 9 becomes linear", 9, 0, {{CR::scale, 'f', 1}, {CR::scaleOffset, 'f', 0}}},
        {"negative kind becomes linear", -1, 0, {{CR::scale, 'f', 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ChannelRecord r;
        r.bytes.fill(0xA5);
        SetDefaultChannelRecord(r.Span(), c.kind);
        EXPECT_EQ(r.bytes[CR::sensorKind], c.kindByte);
        EXPECT_EQ(r.bytes[CR::calibrated], 1);
        EXPECT_EQ(r.bytes[CR::multiplier], 0xA5) << "the calibration stays";
        for (const Field& f : c.expected) {
            if (f.width == 'b')
                EXPECT_EQ(r.bytes[f.offset], f.value) << f.offset;
            else
                EXPECT_EQ(le::F32(r.bytes, f.offset), static_cast<float>(f.value)) << f.offset;
        }
        // The options are then made valid: in force, with no sign rule.
        const CR::OptionFields o = CR::OptionsOf(c.kindByte);
        EXPECT_EQ(le::I32(r.bytes, o.mode), 1);
        EXPECT_EQ(r.bytes[o.sign], 0);
    }
}

TEST(ChannelUnitsTest, DisplayScalingAndItsInverse) {
    EXPECT_FLOAT_EQ(ScaleToDisplay(10.0f, 0.22f, 1.0f), 3.2f);
    EXPECT_FLOAT_EQ(ScaleFromDisplay(3.2f, 0.22f, 1.0f), 10.0f);
    // A factor of 0 is taken as 1, both ways, so nothing is divided by zero.
    EXPECT_EQ(ScaleFromDisplay(7.0f, 0.0f, 2.0f), 5.0f);
    EXPECT_EQ(ScaleToDisplay(5.0f, 0.0f, 2.0f), 7.0f);

    ChannelUnits u = ChannelUnits::Engineering();
    EXPECT_EQ(u.Name(), "");
    EXPECT_EQ(u.Factor(), 1.0f);
    EXPECT_EQ(u.Offset(), 0.0f);
    u.SetName("a name that is longer than the thirty bytes of its field");
    EXPECT_EQ(u.Name(), "a name that is longer than th");
    EXPECT_EQ(u.bytes[29], 0) << "the terminator fits";
    u.SetFactor(2.5f);
    EXPECT_EQ(le::F32(u.bytes, 30), 2.5f);
}

}  // namespace
