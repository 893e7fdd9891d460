// Dialog 246: copies the profile of the day type on show to some of the other six. The six are
// listed with check boxes; after OK the caller reads which ones were checked and copies the
// source day type to each, in day-type order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logger/alarm_profiles.h"
#include "suite/dialog_logic.h"

// The word that names a day type: 308 to 313 for day types 0 to 5, 314 for any other value.
int GetDayTypeWordId(int dayType);

class CCopyProfileDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kDayList = 1157,
        kLabel = 1159,
    };
    static constexpr int kCaptionWord = 967;
    static constexpr int kLabelWord = 968;
    static constexpr int kDayTypeCount = kDayTypes;

    // The source day type must be 0 to 6 (the page offers the dialog only then).
    explicit CCopyProfileDlg(int sourceDayType);

    const char* TemplateName() const override { return "dialog246"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    // Runs the dialog modally over `owner`; IDOK (1) or IDCANCEL (2).
    int DoModal(void* owner);

    // After IDOK: 1 for each day type to copy to.
    const std::array<std::uint8_t, kDayTypeCount>& Flags() const { return flags_; }
    int SourceDayType() const { return source_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;

private:
    void SetupColumn(vt::IDialogView& view);
    void FillList(vt::IDialogView& view);

    std::array<std::uint8_t, kDayTypeCount> flags_{};
    int source_;
};

// The page's side of the copy: for each flagged day type in order, `copy(source, target)`.
// Answers how many were copied.
template <typename Copy>
int CopyCheckedDayTypes(const CCopyProfileDlg& dlg, Copy&& copy) {
    int copied = 0;
    for (int d = 0; d < CCopyProfileDlg::kDayTypeCount; ++d) {
        if (dlg.Flags()[static_cast<std::size_t>(d)] == 0) continue;
        copy(dlg.SourceDayType(), d);
        ++copied;
    }
    return copied;
}
