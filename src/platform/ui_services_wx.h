// wx message boxes for the UI services; the program installs one at start.
#pragma once

#include <memory>

#include "platform/ui_services.h"

class wxGenericMessageDialog;

namespace vt {

// The box the services show: a message dialog drawn by wx itself (the desktop's own boxes leave
// out the picture), whose picture comes from the art provider of the box's icon kind.
std::unique_ptr<wxGenericMessageDialog> MakeMessageDialog(void* owner, const std::string& text,
                                                          const std::string& caption, BoxIcon icon,
                                                          BoxButtons buttons);

class WxUiServices final : public IUiServices {
public:
    BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
};

}  // namespace vt
