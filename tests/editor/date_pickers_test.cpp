// The date-time picker helpers with a fake picker: counts on the logger clock shown as
// calendar values, the shift of pure times of day onto a date, and the counts read back.
#include "editor/date_pickers.h"

#include <gtest/gtest.h>

#include "suite/date_formatter.h"

namespace {

using editor::PickerDateTime;

// Keeps the last value set and whether the time-of-day style was asked for. It starts on a fixed
// date, so any value the helper sets shows as a change.
class FakePicker final : public editor::IDateTimePicker {
public:
    PickerDateTime GetValue() const override { return value; }
    void SetValue(const PickerDateTime& v) override { value = v; }
    void ShowTimeOfDay() override { timeStyle = true; }
    PickerDateTime value{2011, 10, 30, 12, 0, 0};
    bool timeStyle = false;
};

TEST(DatePickers, CountsShownAsCalendarValues) {
    struct Case {
        const char* legend;
        std::int64_t seconds;
        PickerDateTime shown;
    };
    // Counts below 864000 (ten days of seconds) are shown moved onto 11 January 1970: 3600 +
    // 864000 shows 1970-01-11 01:00. From 864000 up, the count is shown as it is, which puts
    // 864000 itself on 11 January at midnight. Negative counts are moved too: -3600 shows 10
    // January 23:00.
    const Case cases[] = {
        {"a time of day lands on 11 January 1970", 3600, {1970, 1, 11, 1, 0, 0}},
        {"zero", 0, {1970, 1, 11, 0, 0, 0}},
        {"the last shifted count", 863999, {1970, 1, 20, 23, 59, 59}},
        {"the first count kept as it is", 864000, {1970, 1, 11, 0, 0, 0}},
        {"a negative count is shifted too", -3600, {1970, 1, 10, 23, 0, 0}},
        {"a date of this century",
         CDateFormatter::DateToSeconds(2024, 2, 29) + 13 * 3600 + 45 * 60 + 30,
         {2024, 2, 29, 13, 45, 30}},
        {"the last year of the logger clock",
         CDateFormatter::DateToSeconds(2049, 12, 31),
         {2049, 12, 31, 0, 0, 0}},
        {"a year of the last century", CDateFormatter::DateToSeconds(1999, 7, 4) + 5, {1999, 7, 4, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        FakePicker picker;
        editor::SetPickerFromSeconds(c.seconds, &picker, false);
        EXPECT_EQ(picker.value, c.shown);
        // The time-of-day style is set only when the third argument asks for it.
        EXPECT_FALSE(picker.timeStyle);
    }
}

TEST(DatePickers, TimeStyleShowsTheTimeOfDay) {
    FakePicker picker;
    editor::SetPickerFromSeconds(3600, &picker, true);
    EXPECT_TRUE(picker.timeStyle);
    // Reading the time of day ignores the shifted date, so 3600 reads back as 3600.
    EXPECT_EQ(editor::GetPickerTimeOfDay(&picker), 3600);
    EXPECT_EQ(picker.value, (PickerDateTime{1970, 1, 11, 1, 0, 0}));
}

TEST(DatePickers, ReadingBackThePickersCount) {
    FakePicker picker;
    picker.value = {2024, 3, 15, 13, 45, 30};
    int day = 0, month = 0, year = 0;
    editor::GetPickerDate(&picker, &day, &month, &year);
    EXPECT_EQ(day, 15);
    EXPECT_EQ(month, 3);
    // The year is read as years since 1900, so 2024 gives 124.
    EXPECT_EQ(year, 124) << "years since 1900";
    EXPECT_EQ(editor::GetPickerTimeOfDay(&picker), 13 * 3600 + 45 * 60 + 30);
    EXPECT_EQ(editor::GetPickerDaySeconds(&picker), CDateFormatter::DateToSeconds(2024, 3, 15));
    EXPECT_EQ(editor::GetPickerSeconds(&picker), 1710510330);  // 2024-03-15 13:45:30 as a count

    // What is set is read back.
    const std::int64_t count = 1710510330 + 86400 * 400 + 17;
    // This count lies far beyond the shifted range, so it is shown unshifted and must round-trip
    // exactly.
    editor::SetPickerFromSeconds(count, &picker, false);
    EXPECT_EQ(editor::GetPickerSeconds(&picker), count);
}

TEST(DatePickers, WithoutAPicker) {
    int day = 0, month = 0, year = 0;
    // With no picker the getters fall back to 1 January 2000 at midnight: day 1, month 1, year 100
    // and the count 946684800.
    editor::GetPickerDate(nullptr, &day, &month, &year);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(year, 100);
    EXPECT_EQ(editor::GetPickerTimeOfDay(nullptr), 0);
    EXPECT_EQ(editor::GetPickerDaySeconds(nullptr), 946684800);  // 1 January 2000
    EXPECT_EQ(editor::GetPickerSeconds(nullptr), 946684800);
    // The setter is given no picker, so it only has to return.
    editor::SetPickerFromSeconds(3600, nullptr, true);  // nothing to show it in
}

}  // namespace
