// telvo [VIDEO]: plays VIDEO (.flv, .mp4, .swf) with the comments of the XML file beside it, or
// hands VIDEO to the telvo already running for this user. No options.

#include <wx/app.h>
#include <wx/init.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Shell.h"

int main(int argc, char** argv) {
    // The arguments as the system gave them: file names are bytes, whatever the locale says.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    ShellOutcome outcome;
    wxApp::SetInstance(new Shell(std::move(arguments), outcome));
    const int status = wxEntry(argc, argv);
    return outcome.endedAtStart ? outcome.exitStatus : status;
}
