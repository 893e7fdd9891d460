// Dialog 259: widens the bands of profiles just built from logged data. It shows the range of
// the imported values and what the lower and upper bands become, and moves the lower band down
// and the upper band up by fixed amounts or by percentages.
#pragma once

#include <array>

#include "suite/dialog_logic.h"

class CProfileOffsetsDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kLowerFixedEdit = 1180,
        kUpperFixedEdit = 1181,
        kLowerPercentEdit = 1183,
        kUpperPercentEdit = 1184,
        kFixedRadio = 1178,
        kPercentRadio = 1179,
        kUpperMinText = 1188,
        kUpperMaxText = 1187,
        kActualMinText = 1189,
        kActualMaxText = 1190,
        kLowerMinText = 1185,
        kLowerMaxText = 1186,
    };
    static constexpr int kCaptionWord = 996;
    static constexpr int kMessageWord = 548;
    static constexpr int kUpperPrefixWord = 1006;
    static constexpr int kLowerPrefixWord = 1007;
    static constexpr float kLimit = 1e8f;

    enum class OffsetMode { Fixed = 0, Percentage = 1 };

    CProfileOffsetsDlg(float dataMinimum, float dataMaximum);

    const char* TemplateName() const override { return "dialog259"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    int DoModal(void* owner);

    // The moved values, in single precision: down (up) by the fixed offset, or by the
    // percentage of the value itself.
    float ApplyLower(float v) const;
    float ApplyUpper(float v) const;

    OffsetMode Mode() const { return mode_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

private:
    // The four offsets in the order of their edits: lower fixed, upper fixed, lower %, upper %.
    enum Field : int { kLowerFixed, kUpperFixed, kLowerPercent, kUpperPercent, kFieldCount };

    void UpdateMode(vt::IDialogView& view);
    void UpdateSummary(vt::IDialogView& view);
    // Checks one edit; an accepted value replaces its field. False when refused.
    bool Check(vt::IDialogView& view, int field);

    float minimum_;
    float maximum_;
    OffsetMode mode_ = OffsetMode::Fixed;
    std::array<float, kFieldCount> offsets_;
};
