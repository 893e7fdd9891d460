// Levels, rates of change and differential levels of the alarm configuration, the conversions
// between raw logger values, engineering values and display units, and the level encoders.
#include "logger/alarm_config.h"

// Uses the channel's record, whether the logger's information block is valid, and the units
// setting; the scaled variant below takes a multiplier in place of the validity flag.
float CAlarmConfig::RawToValue(int channel, std::int16_t raw) const {
    return ::RawToValue(RecordOf(channel), raw, m_image->IsValid(), m_unitsSetting);
}

float CAlarmConfig::RawToValueScaled(int channel, std::int16_t raw, int multiplier) const {
    return ::RawToValueScaled(RecordOf(channel), raw, multiplier, m_unitsSetting);
}

// Returns 1 when the value fits in a raw word, else 0. Every failure clears m_rangeOk.
// m_rangeChannel and m_rangeValue keep the first failing channel and value as long as
// m_rangeChannel is negative, so later failures do not overwrite them.
int CAlarmConfig::EncodeValue(int channel, float value, std::int16_t* out) {
    const int fits = ::EncodeValue(RecordOf(channel), value, m_image->IsValid(), m_unitsSetting, out);
    if (fits != kValueFits) {
        if (m_rangeChannel < 0) {
            m_rangeChannel = channel;
            m_rangeValue = value;
        }
        m_rangeOk = 0;
    }
    return fits == kValueFits ? 1 : 0;
}

// Unlike EncodeValue, a value that does not fit leaves the range state untouched.
int CAlarmConfig::EncodeValueScaled(int channel, float value, int multiplier, std::int16_t* out) const {
    return ::EncodeValueScaled(RecordOf(channel), value, multiplier, m_unitsSetting, out) == kValueFits ? 1
                                                                                                        : 0;
}

// Applies the channel's units factor and offset; FromDisplayUnits takes a value back the other
// way.
float CAlarmConfig::ToDisplayUnits(int channel, float value) const {
    const ChannelUnits& u = UnitsOf(channel);
    return ScaleToDisplay(value, u.Factor(), u.Offset());
}

float CAlarmConfig::FromDisplayUnits(int channel, float value) const {
    const ChannelUnits& u = UnitsOf(channel);
    return ScaleFromDisplay(value, u.Factor(), u.Offset());
}

// These give the stored engineering values for editing in place; an invalid channel or entry gives
// nullptr.
AlarmLevels* CAlarmConfig::GetAlarmLevels(int channel) {
    return ChannelOk(channel) ? &m_levels[channel] : nullptr;
}
float* CAlarmConfig::GetRateOfChange(int channel) {
    return ChannelOk(channel) ? &m_rates[channel] : nullptr;
}
float* CAlarmConfig::GetDifferentialLevel(int entry) {
    return EntryOk(entry) ? &m_differentials[entry] : nullptr;
}

// The three levels are converted into one shared buffer, so what the pointer shows changes on the
// next call for any channel; copy it before calling again.
const AlarmLevels* CAlarmConfig::GetAlarmLevelsDisplay(int channel) {
    if (!ChannelOk(channel)) return nullptr;
    const AlarmLevels& l = m_levels[channel];
    m_levelDisplay = {ToDisplayUnits(channel, l.upper), ToDisplayUnits(channel, l.lower),
                      ToDisplayUnits(channel, l.minimumNight)};
    return &m_levelDisplay;
}

const float* CAlarmConfig::GetRateOfChangeDisplay(int channel) {
    if (!ChannelOk(channel)) return nullptr;
    m_rateDisplay = ToDisplayUnits(channel, m_rates[channel]);
    return &m_rateDisplay;
}

// Only the entry is checked; the channel just chooses the units.
const float* CAlarmConfig::GetDifferentialLevelDisplay(int entry, int channel) {
    if (!EntryOk(entry)) return nullptr;
    m_differentialDisplay = ToDisplayUnits(channel, m_differentials[entry]);
    return &m_differentialDisplay;
}

// Display values are converted to engineering values before they are stored; an invalid channel
// changes nothing.
void CAlarmConfig::SetAlarmLevelsDisplay(int channel, float upper, float lower, float minimumNight) {
    if (!ChannelOk(channel)) return;
    m_levels[channel] = {FromDisplayUnits(channel, upper), FromDisplayUnits(channel, lower),
                         FromDisplayUnits(channel, minimumNight)};
}

void CAlarmConfig::SetRateOfChangeDisplay(int channel, float value) {
    if (ChannelOk(channel)) m_rates[channel] = FromDisplayUnits(channel, value);
}

void CAlarmConfig::SetDifferentialLevelDisplay(int entry, int channel, float value) {
    if (EntryOk(entry)) m_differentials[entry] = FromDisplayUnits(channel, value);
}

namespace {
// Words of the level encode buffer.
constexpr int kUpperWord = 0;
constexpr int kLowerWord = 1;
constexpr int kNightWord = 2;
constexpr int kRateWord = 3;
}  // namespace

// Fills the four-word buffer as upper, lower, night level, rate of change. On a failure nullptr is
// returned at once, and words encoded before it stay written in the buffer.
const std::int16_t* CAlarmConfig::EncodeAlarmLevels(int channel) {
    if (!ChannelOk(channel)) return nullptr;
    const AlarmLevels& l = m_levels[channel];
    // Lower first: the order in which a failure stops the encoding.
    if (!EncodeValue(channel, l.lower, &m_levelEncode[kLowerWord])) return nullptr;
    if (!EncodeValue(channel, l.upper, &m_levelEncode[kUpperWord])) return nullptr;
    if (!EncodeValue(channel, l.minimumNight, &m_levelEncode[kNightWord])) return nullptr;
    if (!EncodeValue(channel, m_rates[channel], &m_levelEncode[kRateWord])) return nullptr;
    return m_levelEncode.data();
}

// Encodes only the three levels with the multiplier. The rate word keeps whatever an earlier
// EncodeAlarmLevels wrote, and failures are not recorded in the range state.
const std::int16_t* CAlarmConfig::EncodeAlarmLevelsFor(int channel, int multiplier) {
    if (!ChannelOk(channel)) return nullptr;
    const AlarmLevels& l = m_levels[channel];
    if (!EncodeValueScaled(channel, l.lower, multiplier, &m_levelEncode[kLowerWord])) return nullptr;
    if (!EncodeValueScaled(channel, l.upper, multiplier, &m_levelEncode[kUpperWord])) return nullptr;
    if (!EncodeValueScaled(channel, l.minimumNight, multiplier, &m_levelEncode[kNightWord])) return nullptr;
    return m_levelEncode.data();
}

const std::int16_t* CAlarmConfig::EncodeDifferentialLevel(int entry, int channel) {
    if (!EntryOk(entry)) return nullptr;
    return EncodeValue(channel, m_differentials[entry], &m_differentialEncode) ? &m_differentialEncode
                                                                               : nullptr;
}
