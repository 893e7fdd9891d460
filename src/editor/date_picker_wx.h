// The date-time picker of the wx dialogs: a wxDatePickerCtrl shows the date, a
// wxTimePickerCtrl the time of day. The picker keeps the whole value it was given, so the
// part that its control does not show reads back as it was set.
#pragma once

#include <wx/window.h>

#include "editor/date_pickers.h"

namespace editor {

class CDateTimePickerWx final : public IDateTimePicker {
public:
    // `control` is a wxDatePickerCtrl or a wxTimePickerCtrl (not owned); its value is taken.
    explicit CDateTimePickerWx(wxWindow* control);

    PickerDateTime GetValue() const override;
    void SetValue(const PickerDateTime& value) override;
    // The time of day is shown by a wxTimePickerCtrl; a date control keeps its date form.
    void ShowTimeOfDay() override { timeStyle_ = true; }
    bool ShowsTimeOfDay() const { return timeStyle_; }

private:
    wxWindow* control_;
    PickerDateTime held_;
    bool timeStyle_ = false;
};

}  // namespace editor
