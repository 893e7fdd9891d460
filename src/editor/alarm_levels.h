// The levels page of the alarm editor (a row per channel that can alarm: upper, lower and
// minimum-night level and rate of change, in display units) and the dialog that edits one
// channel's levels. Both show each value as the logger will hold it after the upload.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "editor/shown_values.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;

// Template 139: list 1023; a double-click edits the channel of the chosen row.
class CAlarmLevelsPage final : public vt::CDialogLogic {
public:
    enum : int { kList = 1023 };
    static constexpr int kRowImage = 62;

    // `editChannel` runs the level dialog for a channel and answers its result.
    CAlarmLevelsPage(CAlarmConfig& model, std::function<int(int)> editChannel = {},
                     editor::CShownValues shown = {});

    const char* TemplateName() const override { return "dialog139"; }
    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

    void FillList(vt::IDialogView& view);

private:
    CAlarmConfig& model_;
    std::function<int(int)> editChannel_;
    editor::CShownValues shown_;
};

// Template 190: one channel's levels and rate of change.
class CAlarmLevelDlg final : public vt::CDialogLogic {
public:
    enum : int { kGroup = 1027, kUpperEdit = 1028, kLowerEdit = 1025, kNightEdit = 1026, kRateEdit = 1029 };
    static constexpr int kTitleWord = 897;
    static constexpr int kGroupWord = 321;
    static constexpr int kMessageWord = 548;
    static constexpr float kLimit = 1e8f;

    // `onAccepted` refreshes the levels page after OK stored the values.
    CAlarmLevelDlg(CAlarmConfig& model, int channel, std::function<void()> onAccepted = {},
                   editor::CShownValues shown = {});

    const char* TemplateName() const override { return "dialog190"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    int DoModal(void* owner);

    bool OnInitDialog(vt::IDialogView& view) override;
    // Each edit is checked when it loses the focus; OK checks all four again.
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    void OnOK(vt::IDialogView& view) override;

private:
    // Checks one edit into its working value, which becomes the value the logger will hold
    // (shown in the edit when it differs from the number typed); a refused text puts the old
    // value back and shows the message. A text unchanged since it was shown or taken is kept
    // as it is. False when refused.
    bool Check(vt::IDialogView& view, int field);

    CAlarmConfig& model_;
    int channel_;
    std::function<void()> onAccepted_;
    editor::CShownValues shown_;
    std::array<float, 4> values_{};     // upper, lower, minimum night, rate of change
    std::array<std::string, 4> texts_;  // what each edit showed or took last
};
