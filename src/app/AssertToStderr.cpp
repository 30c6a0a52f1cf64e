/*
 * Swaps the wxWidgets assertion handler for one that formats the failure and returns.
 */
#include "app/AssertToStderr.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>

namespace {

void PrintAssert(const wxString& file, int line, const wxString& function,
                 const wxString& condition, const wxString& message) {
    // The last two fields are both empty when the check has no message, so the line ends at the
    // condition.
    std::fprintf(stderr, "telvo: internal check failed at %s:%d in %s: %s%s%s\n",
                 file.utf8_string().c_str(), line, function.utf8_string().c_str(),
                 condition.utf8_string().c_str(), message.empty() ? "" : ": ",
                 message.utf8_string().c_str());
}

}  // namespace

void RouteLibraryAssertsToStderr() {
    wxSetAssertHandler(PrintAssert);
}
