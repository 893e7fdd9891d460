// Reading and setting the date-time pickers of the editor's dialogs in the logger's time scale
// (seconds since 1970 on the logger clock). A picker holds a local calendar date and time of
// day; the dialogs reach it through IDateTimePicker, so the conversions run headless.
#pragma once

#include <cstdint>

namespace editor {

// A picker's value: calendar fields as the picker shows them.
struct PickerDateTime {
    int year = 1970;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const PickerDateTime&) const = default;
};

class IDateTimePicker {
public:
    virtual ~IDateTimePicker() = default;
    virtual PickerDateTime GetValue() const = 0;
    virtual void SetValue(const PickerDateTime& value) = 0;
    // From now on the picker shows the time of day instead of the long date.
    virtual void ShowTimeOfDay() = 0;
};

// Pure times of day (counts below this) are moved onto a valid date before they are shown.
inline constexpr std::int64_t kPickerDayShift = 864000;

// The picker's day, month (1 to 12) and years since 1900; 1, 1 and 100 without a picker.
void GetPickerDate(const IDateTimePicker* picker, int* day, int* month, int* year);

// The calendar value that SetPickerFromSeconds shows for a count.
PickerDateTime PickerValueFromSeconds(std::int64_t seconds);
// Shows the count in the picker (when there is one); with `timeStyle` the picker shows the
// time of day.
void SetPickerFromSeconds(std::int64_t seconds, IDateTimePicker* picker, bool timeStyle);

// Seconds of the picker's time of day; 0 without a picker.
std::int32_t GetPickerTimeOfDay(const IDateTimePicker* picker);
// The count at the start of the picker's day.
std::int64_t GetPickerDaySeconds(const IDateTimePicker* picker);
// GetPickerDaySeconds + GetPickerTimeOfDay.
std::int64_t GetPickerSeconds(const IDateTimePicker* picker);

}  // namespace editor
