/*
 * Converts between picker values and the logger's second counts. Reads go through GetPickerDate
 * and GetPickerTimeOfDay, which GetPickerSeconds adds together. Writes turn a count into calendar
 * fields through CSiteIdCodec and send them to the picker. Every function accepts a null picker.
 */
#include "editor/date_pickers.h"

#include "suite/date_formatter.h"
#include "suite/logger_time.h"
#include "suite/site_id_codec.h"

namespace editor {

namespace {

// The date read without a picker: 1 January 2000 as a count of years since 1900.
constexpr int kNoPickerDay = 1;
constexpr int kNoPickerMonth = 1;
constexpr int kNoPickerYear = 100;

}  // namespace

void GetPickerDate(const IDateTimePicker* picker, int* day, int* month, int* year) {
    if (picker == nullptr) {
        *day = kNoPickerDay;
        *month = kNoPickerMonth;
        *year = kNoPickerYear;
        return;
    }
    // The year is returned as years since 1900, e.g. 2024 gives 124, and GetPickerDaySeconds
    // passes it to DateToSeconds in that form.
    const PickerDateTime value = picker->GetValue();
    *day = value.day;
    *month = value.month;
    *year = value.year - 1900;
}

PickerDateTime PickerValueFromSeconds(std::int64_t seconds) {
    // A count below 864000 is moved ten days on at the same time of day, e.g. 3600 becomes 867600.
    if (seconds < kPickerDayShift) seconds += kPickerDayShift;
    LoggerTime t;
    CSiteIdCodec::SecondsToLoggerTime(seconds, &t);
    PickerDateTime value;
    value.year = t.FullYear();
    value.month = t.month;
    value.day = t.day;
    value.hour = t.hours;
    value.minute = t.minutes;
    value.second = t.Seconds();
    return value;
}

void SetPickerFromSeconds(std::int64_t seconds, IDateTimePicker* picker, bool timeStyle) {
    // The value is worked out even when there is no picker; nothing is then set.
    const PickerDateTime value = PickerValueFromSeconds(seconds);
    if (picker == nullptr) return;
    if (timeStyle) picker->ShowTimeOfDay();
    picker->SetValue(value);
}

std::int32_t GetPickerTimeOfDay(const IDateTimePicker* picker) {
    if (picker == nullptr) return 0;
    const PickerDateTime value = picker->GetValue();
    // For example, 13:45:10 gives 46800 + 2700 + 10 = 49510.
    return value.hour * 3600 + value.minute * 60 + value.second;
}

std::int64_t GetPickerDaySeconds(const IDateTimePicker* picker) {
    int day = 0, month = 0, year = 0;
    GetPickerDate(picker, &day, &month, &year);
    // Without a picker this is the count of the fixed date from GetPickerDate.
    return CDateFormatter::DateToSeconds(year, month, day);
}

std::int64_t GetPickerSeconds(const IDateTimePicker* picker) {
    return GetPickerDaySeconds(picker) + GetPickerTimeOfDay(picker);
}

}  // namespace editor
