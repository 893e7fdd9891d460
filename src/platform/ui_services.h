// Message boxes and questions. Every failure that reaches the user goes through this one
// interface, so tests answer boxes without blocking; the wx implementation lives in the UI
// library (ui_services_wx).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vt {

class CDialogLogic;  // src/suite/dialog_logic.h

enum class BoxIcon { None, Error, Warning, Information, Question };
// OkCancelKeep: OK and Cancel with Cancel as the default button, for a question whose OK throws
// the user's work away, so that Enter keeps it.
enum class BoxButtons { Ok, OkCancel, OkCancelKeep, YesNo, YesNoCancel, RetryCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No, Retry };

class IUiServices {
public:
    virtual ~IUiServices() = default;
    // Shows a box owned by `owner` (a native window pointer or null) and returns the answer.
    // Texts are the program's 8-bit (Windows-1252) texts, as the word files hold them.
    virtual BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption,
                                 BoxIcon icon, BoxButtons buttons) = 0;
    // Runs a dialog modally over `owner` and answers the result it ended with. Services that
    // show no dialogs answer Cancel (2).
    virtual int RunDialog(void* owner, CDialogLogic& dialog);
};

// Records every box and answers from a queue (Ok, or the first button, when the queue is empty).
class FakeUiServices final : public IUiServices {
public:
    struct Box {
        void* owner;
        std::string text;
        std::string caption;
        BoxIcon icon;
        BoxButtons buttons;
    };
    BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
    // Dialogs go to the handler (tests drive them with a fake view); without one they answer
    // Cancel. Every dialog run is recorded.
    int RunDialog(void* owner, CDialogLogic& dialog) override;
    void SetDialogHandler(std::function<int(void*, CDialogLogic&)> handler) {
        dialogHandler_ = std::move(handler);
    }
    const std::vector<CDialogLogic*>& Dialogs() const { return dialogs_; }
    void QueueAnswer(BoxAnswer a) { answers_.push_back(a); }
    const std::vector<Box>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;
    std::vector<BoxAnswer> answers_;
    std::vector<CDialogLogic*> dialogs_;
    std::function<int(void*, CDialogLogic&)> dialogHandler_;
};

}  // namespace vt
