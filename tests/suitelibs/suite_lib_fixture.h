// A suite folder for the suite-library tests: it is the working folder (with an empty sysfs
// tree for the port labels), on a fake clock, with a fake UI whose dialogs run on a fake view
// built from their templates; a test scripts what the user does in each dialog.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/record_fixtures.h"
#include "suite/scoped_env.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace suitelibtest {

using rectest::Bytes;
using rectest::TaggedImage;

inline Bytes TextData(std::string_view text, std::size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), text.data(), std::min(text.size(), size));
    return b;
}

class SuiteLibTest : public ::testing::Test {
protected:
    SuiteLibTest() : services_(&clock_, &sleeper_, &ui_) {
        std::filesystem::create_directories(temp_.Path() / "sys" / "class" / "tty");
        ui_.SetDialogHandler([this](void*, vt::CDialogLogic& logic) {
            view_ = vt_test::FakeDialogView::FromTemplate(std::string(logic.TemplateName()) + "_dlg.xrc");
            vt::InitialiseDialog(logic, view_, nullptr);
            if (user_) user_(view_, logic);
            return view_.Ended().value_or(-1);
        });
    }

    std::string Folder(const char* name) const { return temp_.Sub(name).string(); }
    std::string ConfigPath() const { return temp_ / "corvane.cfg"; }
    void WriteConfig(const TaggedImage& image) const { vt_test::WriteFile(ConfigPath(), image.Finish()); }
    // The configuration of the suite folder, loaded.
    std::unique_ptr<CSuiteConfig> LoadConfig() const {
        auto config = std::make_unique<CSuiteConfig>(ComPortSources{temp_.Path().string(), (temp_ / "sys")});
        config->Load();
        return config;
    }

    vt_test::ScratchFolder temp_{vt_test::ScratchFolder::kEnter};
    envtest::ScopedEnv zone_{"TZ", "UTC0"};
    envtest::ScopedEnv locale_{"LC_ALL", "C"};
    vt::FakeClock clock_{1710498030LL * 1000};
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    vt::ScopedServices services_;
    // What the user does once the dialog is initialised.
    std::function<void(vt_test::FakeDialogView&, vt::CDialogLogic&)> user_;
    vt_test::FakeDialogView view_;
};

}  // namespace suitelibtest
