#include "platform/ui_services.h"

namespace vt {

namespace {
constexpr int kCancelled = 2;
}

int IUiServices::RunDialog(void*, CDialogLogic&) {
    return kCancelled;
}

int FakeUiServices::RunDialog(void* owner, CDialogLogic& dialog) {
    dialogs_.push_back(&dialog);
    return dialogHandler_ ? dialogHandler_(owner, dialog) : kCancelled;
}

BoxAnswer FakeUiServices::MessageBox(void* owner, const std::string& text, const std::string& caption,
                                     BoxIcon icon, BoxButtons buttons) {
    boxes_.push_back({owner, text, caption, icon, buttons});
    if (!answers_.empty()) {
        BoxAnswer a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    }
    switch (buttons) {
        case BoxButtons::YesNo:
        case BoxButtons::YesNoCancel: return BoxAnswer::Yes;
        case BoxButtons::RetryCancel: return BoxAnswer::Retry;
        default: return BoxAnswer::Ok;
    }
}

}  // namespace vt
