// The program's answer to a failed assertion of the toolkit: one line on the error stream
// instead of the toolkit's modal box, which would stop a user with a developer's question.
#pragma once

#include <wx/debug.h>

#include <cstdio>

// Sends the toolkit's failed assertions to `out` (the error stream in the program); answers
// the handler that was installed before.
wxAssertHandler_t InstallAssertionReport(std::FILE* out = stderr);
