// The program's entry: the program's own start, then the toolkit's entry with the application
// object.
#include <wx/app.h>

#include "shell/program_entry_wx.h"
#include "shell/vantrel_app_wx.h"

wxIMPLEMENT_APP_NO_MAIN(CVantrelApp);

int main(int argc, char** argv) {
    return RunProgram(argc, argv, wxEntry);
}
