// The program's entry: a file-size limit makes a write fail instead of killing the program,
// then the application object takes over.
#include <wx/app.h>

#include <csignal>
#include <string>
#include <vector>

#include "shell/vantrel_app_wx.h"

wxIMPLEMENT_APP_NO_MAIN(CVantrelApp);

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);
    CVantrelApp::SetArguments(std::vector<std::string>(argv, argv + argc));
    const int result = wxEntry(argc, argv);
    return result == 0 ? 0 : 1;
}
