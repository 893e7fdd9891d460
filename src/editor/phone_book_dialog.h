// Dialog 233: the suite's phone book, all 200 rows, from which the telephone number dialog
// takes a number. OK takes the first text of the chosen row; without a chosen row OK ends the
// dialog with an empty result.
#pragma once

#include <memory>
#include <string>

#include "suite/dialog_logic.h"

class CPhoneBook;

class CPhoneBookDlg final : public vt::CDialogLogic {
public:
    enum : int { kList = 1153 };
    static constexpr int kTitleWord = 602;
    static constexpr int kFirstColumnWord = 505;
    static constexpr int kSecondColumnWord = 117;
    static constexpr int kRowImage = 74;

    // Reads the phone book of `dataFolder` (null: the configuration's data folder) at once;
    // `images` (the main frame's pictures, not owned) give every row its picture.
    explicit CPhoneBookDlg(const char* dataFolder = nullptr, const CTypeImageList* images = nullptr);
    ~CPhoneBookDlg() override;

    const char* TemplateName() const override { return "dialog233"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override {
        return control == kList ? images_ : nullptr;
    }

    int DoModal(void* owner);
    // After IDOK: the chosen row's first text, empty when no row was chosen.
    const std::string& GetResult() const { return result_; }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;

private:
    std::unique_ptr<CPhoneBook> book_;
    const CTypeImageList* images_ = nullptr;
    std::string result_;
};
