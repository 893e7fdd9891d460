/*
 * Supplies the default handlers of a dialog's logic and the word step that every view runs before
 * them. OK and Cancel end the modal run with the standard button numbers; the other events do
 * nothing until a logic overrides them.
 */
#include "suite/dialog_logic.h"

#include "suite/word_table.h"

namespace vt {

bool CDialogLogic::OnInitDialog(IDialogView&) {
    return true;
}

void CDialogLogic::OnOK(IDialogView& view) {
    view.EndDialog(kIdOk);
}

void CDialogLogic::OnCancel(IDialogView& view) {
    view.EndDialog(kIdCancel);
}

void CDialogLogic::OnCommand(IDialogView&, int, ControlEvent) {}

void CDialogLogic::OnTimer(IDialogView&, int) {}

void CDialogLogic::OnPaint(IDialogView&, IDialogPainter&) {}

void ApplyControlWords(IDialogView& view, std::span<const ControlWord> words, const CWordTable* table) {
    if (table == nullptr) return;
    for (const ControlWord& w : words) view.SetText(w.control, table->GetWordString(w.word));
}

bool InitialiseDialog(CDialogLogic& logic, IDialogView& view, const CWordTable* table) {
    // The words go in first, so the logic's OnInitDialog finds the translated labels and can still
    // overwrite any of them.
    ApplyControlWords(view, logic.ControlWords(), table);
    return logic.OnInitDialog(view);
}

}  // namespace vt
