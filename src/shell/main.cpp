// The program's entry: a file-size limit makes a write fail instead of killing the program,
// a failed assertion of the toolkit goes to the error stream instead of a box, then the
// application object takes over.
#include <wx/app.h>

#include <string>
#include <vector>

#include "shell/assertion_report_wx.h"
#include "shell/startup.h"
#include "shell/vantrel_app_wx.h"

wxIMPLEMENT_APP_NO_MAIN(CVantrelApp);

int main(int argc, char** argv) {
    IgnoreFileSizeLimitSignal();
    InstallAssertionReport();
    CVantrelApp::SetArguments(std::vector<std::string>(argv, argv + argc));
    const int result = wxEntry(argc, argv);
    return result == 0 ? 0 : 1;
}
