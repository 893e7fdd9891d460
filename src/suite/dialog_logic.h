// The logic of one dialog, without wx: which template it uses, the words that replace the
// template's labels, and what it does at initialisation, on OK, Cancel, a control's event,
// a timer and painting. The generic wx view (dialog_view_wx) and the fake view of the tests
// drive it the same way.
#pragma once

#include <span>

#include "suite/dialog_view.h"

class CTypeImageList;
class CWordTable;

namespace vt {

// One label of a template and the word that replaces it.
struct ControlWord {
    int control;
    int word;
};

class CDialogLogic {
public:
    virtual ~CDialogLogic() = default;

    // The template's object name in the compiled resources ("dialog118").
    virtual const char* TemplateName() const = 0;
    // Labels replaced by words at initialisation, in this order.
    virtual std::span<const ControlWord> ControlWords() const { return {}; }

    // The pictures behind the image codes of a list's items (owned by the caller), or null.
    virtual const CTypeImageList* ItemImages(int /*control*/) const { return nullptr; }

    // After the words are in place. True unless the logic set the focus itself.
    virtual bool OnInitDialog(IDialogView& view);
    virtual void OnOK(IDialogView& view);
    virtual void OnCancel(IDialogView& view);
    virtual void OnCommand(IDialogView& view, int control, ControlEvent event);
    virtual void OnTimer(IDialogView& view, int timer);
    virtual void OnPaint(IDialogView& view, IDialogPainter& painter);
};

// Puts the words of the table into their controls, in the order given (a later row wins).
// Without a word table the template texts stay.
void ApplyControlWords(IDialogView& view, std::span<const ControlWord> words, const CWordTable* table);

// The initialisation every view runs: the words, then the logic's own. Answers the logic's
// answer.
bool InitialiseDialog(CDialogLogic& logic, IDialogView& view, const CWordTable* table);

}  // namespace vt
