/*
 * Shows the suite's phone book, read in the constructor from a data folder, in a two-column list
 * and returns the chosen row's name. OnInitDialog adds every entry with its number from 1 and its
 * name in the first column and its text in the second. Each entry's index is stored as the item
 * data, and OnOK maps the selection back through that data.
 */
#include "editor/phone_book_dialog.h"

#include <string>

#include "editor/editor_words.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/phone_book.h"
#include "suite/suite_config.h"

namespace {

constexpr vt::ControlWord kWords[] = {{vt::kIdOk, 0}, {vt::kIdCancel, 1}};

}  // namespace

CPhoneBookDlg::CPhoneBookDlg(const char* dataFolder, const CTypeImageList* images) : images_(images) {
    // An explicit folder wins; without one and without a configuration, the book is opened with an
    // empty folder.
    std::string folder;
    if (dataFolder != nullptr)
        folder = dataFolder;
    else if (g_suiteConfig != nullptr)
        folder = g_suiteConfig->GetDataFolder();
    book_ = std::make_unique<CPhoneBook>(folder.c_str());
}

CPhoneBookDlg::~CPhoneBookDlg() = default;

std::span<const vt::ControlWord> CPhoneBookDlg::ControlWords() const {
    return kWords;
}

int CPhoneBookDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CPhoneBookDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, editor::Word(kTitleWord));
    // The list width is split into twelfths, 5 for the first column and 15 for the second, so
    // together the columns are wider than the list.
    const int w = view.GetControlRect(kList).width / 12;
    const vt::ListColumn columns[] = {{editor::Word(kFirstColumnWord), 5 * w},
                                      {editor::Word(kSecondColumnWord), 15 * w}};
    view.SetColumns(kList, columns);
    view.ClearItems(kList);
    for (int n = 0; n < CPhoneBook::kEntryCount; ++n) {
        // Example: entry 0 named Office shows as "[01]  Office"; the item data keeps the index 0.
        const int row =
            view.AddItem(kList, vt::CheckedFormat("[%02d]  %s", {n + 1, book_->Name(n)}), kRowImage, n);
        view.SetItemColumnText(kList, row, 1, book_->Text(n));
    }
    return true;
}

void CPhoneBookDlg::OnOK(vt::IDialogView& view) {
    // No row chosen: the dialog still ends with OK, with an empty result.
    result_.clear();
    const int row = view.GetSelection(kList);
    // The entry index comes from the item data rather than the row position, and its range is
    // checked before the book is read.
    const auto n = row < 0 ? -1 : static_cast<int>(view.GetItemData(kList, row));
    if (n >= 0 && n < CPhoneBook::kEntryCount) result_ = std::string(book_->Name(n));
    view.EndDialog(vt::kIdOk);
}
