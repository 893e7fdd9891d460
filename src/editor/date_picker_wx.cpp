/*
 * Adapts one wx date or time picker control to IDateTimePicker. held_ keeps the last whole value.
 * GetValue starts from held_ and overwrites only the fields its control shows. SetValue stores the
 * value, then sends the matching part to the control.
 */
#include "editor/date_picker_wx.h"

#include <wx/datectrl.h>
#include <wx/datetime.h>
#include <wx/timectrl.h>

namespace editor {

namespace {

// wx months count from 0, so month 12 becomes index 11; the year is passed as it is.
wxDateTime ToWx(const PickerDateTime& v) {
    return wxDateTime(
        static_cast<wxDateTime::wxDateTime_t>(v.day), static_cast<wxDateTime::Month>(v.month - 1), v.year,
        static_cast<wxDateTime::wxDateTime_t>(v.hour), static_cast<wxDateTime::wxDateTime_t>(v.minute),
        static_cast<wxDateTime::wxDateTime_t>(v.second));
}

}  // namespace

CDateTimePickerWx::CDateTimePickerWx(wxWindow* control) : control_(control) {
    // held_ starts from the PickerDateTime defaults, so reading the control here fills in only the
    // control's own part.
    held_ = GetValue();
}

PickerDateTime CDateTimePickerWx::GetValue() const {
    PickerDateTime value = held_;
    if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control_)) {
        const wxDateTime d = date->GetValue();
        // An invalid date leaves the held date in place.
        if (d.IsValid()) {
            value.year = d.GetYear();
            value.month = static_cast<int>(d.GetMonth()) + 1;
            value.day = d.GetDay();
        }
    } else if (auto* time = dynamic_cast<wxTimePickerCtrl*>(control_)) {
        int hour = 0, minute = 0, second = 0;
        // When GetTime fails, the held time is kept.
        if (time->GetTime(&hour, &minute, &second)) {
            value.hour = hour;
            value.minute = minute;
            value.second = second;
        }
    }
    return value;
}

void CDateTimePickerWx::SetValue(const PickerDateTime& value) {
    held_ = value;
    if (auto* date = dynamic_cast<wxDatePickerCtrl*>(control_)) date->SetValue(ToWx(value));
    if (auto* time = dynamic_cast<wxTimePickerCtrl*>(control_))
        time->SetTime(value.hour, value.minute, value.second);
}

}  // namespace editor
