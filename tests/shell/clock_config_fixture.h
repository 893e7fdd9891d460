// A suite configuration in a scratch folder on a fake clock at 14 November 2023 22:13:20 UTC,
// in UTC, with the logger clock one hour ahead (daylight saving rules off, fixed offset 3600)
// and dates as day/month/year: the main window's clock tests start from it.
#pragma once

#include <filesystem>

#include "platform/services.h"
#include "suite/scoped_env.h"
#include "suite/suite_config.h"
#include "support/scratch_folder.h"

namespace vt_test {

struct ClockConfigFixture {
    ClockConfigFixture() {
        std::filesystem::create_directories(folder / "sys");
        config.Load();
        config.GetRecord().SetU8(SuiteConfigRecord::dateFormat, 3);
        config.GetRecord().SetU8(SuiteConfigRecord::dstRulesOn, 0);
        config.GetRecord().SetI32(SuiteConfigRecord::fixedClockOffset, 3600);
    }

    ScratchFolder folder{ScratchFolder::kEnter};
    envtest::ScopedEnv zone{"TZ", "UTC0"};
    vt::FakeClock clock{1700000000LL * 1000};
    // Retried file opens of the set-up wait on their own clock, not on the one the pane shows.
    vt::FakeClock waits;
    vt::FakeSleeper sleeper{&waits};
    vt::FakeUiServices ui;
    vt::ScopedServices services{&clock, &sleeper, &ui};
    CSuiteConfig config{ComPortSources{folder.Path().string(), folder / "sys"}};
};

}  // namespace vt_test
