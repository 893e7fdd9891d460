// The program's start, before and around the toolkit's entry: a file-size limit makes a write
// fail instead of killing the program, a failed assertion of the toolkit goes to the error
// stream instead of a box, the command line is kept for the logon, then the toolkit runs the
// application object.
#pragma once

// The toolkit's entry: runs the application over the command line and answers its status.
using ToolkitEntry = int (*)(int& argc, char** argv);

// Answers the program's exit status: 0 when the toolkit's entry answered 0, else 1.
int RunProgram(int argc, char** argv, ToolkitEntry enter);
