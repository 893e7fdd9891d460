/*
 * Runs each setup step before the toolkit's entry, so the command line is already stored when the
 * application starts; any nonzero status becomes 1.
 */
#include "shell/program_entry_wx.h"

#include <string>
#include <vector>

#include "shell/assertion_report_wx.h"
#include "shell/startup.h"
#include "shell/vantrel_app_wx.h"

int RunProgram(int argc, char** argv, ToolkitEntry enter) {
    IgnoreFileSizeLimitSignal();
    InstallAssertionReport();
    CVantrelApp::SetArguments(std::vector<std::string>(argv, argv + argc));
    const int result = enter(argc, argv);
    return result == 0 ? 0 : 1;
}
