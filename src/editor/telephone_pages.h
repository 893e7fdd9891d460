// The telephone page of the alarm editor (the 16 numbers the alarms call), the dialog that
// edits one number (typed or taken from the phone book) and the comments page (short and long
// comment). All work on the editor's model.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "suite/dialog_logic.h"

class CAlarmConfig;

// Template 140: list 1020 with a row per slot; a double-click edits the slot of the row.
class CTelephonePage final : public vt::CDialogLogic {
public:
    enum : int { kList = 1020 };
    static constexpr int kSlotWord = 797;
    static constexpr int kNumberWord = 798;
    static constexpr int kRowImage = 61;

    // `editSlot` runs the number dialog for a slot (the editor's modal run); `onChanged` is
    // the editor's list refresh after a number changed.
    CTelephonePage(CAlarmConfig& model, std::function<int(int)> editSlot = {});

    const char* TemplateName() const override { return "dialog140"; }
    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    // Pages have no OK: Enter does nothing.
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

    void FillList(vt::IDialogView& view);

private:
    CAlarmConfig& model_;
    std::function<int(int)> editSlot_;
};

// Template 191: one telephone slot's number.
class CTelephoneNumberDlg final : public vt::CDialogLogic {
public:
    enum : int { kGroup = 1029, kNumberEdit = 1024, kPhoneBookButton = 1015, kLabel = 1115, kNote = 1177 };
    static constexpr int kTitleWord = 902;
    static constexpr int kGroupWord = 901;
    static constexpr int kBadNumberWord = 995;
    static constexpr int kMaxNumber = 12;

    // `pickFromBook` runs the phone book and answers the chosen text (nullopt: nothing chosen);
    // `onAccepted` refreshes the telephone page and the editor's alarm list.
    CTelephoneNumberDlg(CAlarmConfig& model, int slot,
                        std::function<std::optional<std::string>()> pickFromBook = {},
                        std::function<void()> onAccepted = {});

    const char* TemplateName() const override { return "dialog191"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    int DoModal(void* owner);

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    const std::string& NumberText() const { return number_; }

private:
    void TakeNumber(vt::IDialogView& view);

    CAlarmConfig& model_;
    int slot_;
    std::function<std::optional<std::string>()> pickFromBook_;
    std::function<void()> onAccepted_;
    std::string number_;
};

// Template 141: edits 1021 (short comment) and 1022 (long comment).
class CCommentsPage final : public vt::CDialogLogic {
public:
    enum : int { kShortEdit = 1021, kLongEdit = 1022, kShortLabel = 1117, kLongLabel = 1118 };
    static constexpr int kShortLimit = 16;

    explicit CCommentsPage(CAlarmConfig& model) : model_(model) {}

    const char* TemplateName() const override { return "dialog141"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

    void ShowComments(vt::IDialogView& view);
    // Both edits into the model, as when they lose the focus.
    void TakeComments(vt::IDialogView& view);

private:
    CAlarmConfig& model_;
};
