/*
 * Routes the toolkit's failed assertions to one flushed line on a chosen stream, instead of the
 * toolkit's own handling.
 */
#include "shell/assertion_report_wx.h"

#include <wx/string.h>

namespace {

std::FILE* g_assertionStream = stderr;

void ReportAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
    std::fprintf(g_assertionStream, "vantrel: toolkit assertion failed at %s:%d in %s: %s %s\n",
                 file.utf8_str().data(), line, func.utf8_str().data(), cond.utf8_str().data(),
                 msg.utf8_str().data());
    std::fflush(g_assertionStream);
}

}  // namespace

wxAssertHandler_t InstallAssertionReport(std::FILE* out) {
    // A null stream falls back to the error stream, so the handler never writes through null.
    g_assertionStream = out != nullptr ? out : stderr;
    return wxSetAssertHandler(ReportAssertion);
}
