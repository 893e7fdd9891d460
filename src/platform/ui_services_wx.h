// wx message boxes for the UI services; the program installs one at start.
#pragma once

#include "platform/ui_services.h"

namespace vt {

class WxUiServices final : public IUiServices {
public:
    BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption, BoxIcon icon,
                         BoxButtons buttons) override;
};

}  // namespace vt
