// telvo [VIDEO]: plays VIDEO (.flv, .mp4, .swf) with the comments of the XML file beside it, or
// hands VIDEO to the telvo already running for this user. --help and --version answer without
// a window and without looking for a running player.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

#include "app/AssertToStderr.h"
#include "app/MallocPolicy.h"
#include "app/Shell.h"
#include "platform/ProgramOptions.h"

namespace {

const ProgramDescription kProgram{
    "telvo",
    "usage: telvo [VIDEO]\n"
    "Plays VIDEO (.flv, .mp4, .swf) with the comments of the XML file beside it (the same name\n"
    "ending in .xml). When telvo already runs, VIDEO is handed to the window already open.\n"
    "A file dropped on the window is played too; Ctrl+O and the picture's right-click menu\n"
    "open a file dialog. The keys are listed under Keyboard keys in that menu and in\n"
    "telvo(1).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n",
    {}};

}  // namespace

int main(int argc, char** argv) {
    LimitMallocRetention();
    const int answered = AnswerProgramOptions(argc, argv, kProgram);
    if (answered >= 0) return answered;
    // The arguments as the system gave them: file names are bytes, whatever the locale says.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    RouteLibraryAssertsToStderr();
    // Everything is drawn with Cairo: GDK's OpenGL probe at display open would load the GL
    // driver (Mesa's with LLVM on most machines) for nothing, about 50 MiB and a good part of
    // the start-up. A user who sets GDK_GL keeps their own choice.
    setenv("GDK_GL", "disable", 0);
    ShellOutcome outcome;
    wxApp::SetInstance(new Shell(std::move(arguments), outcome));
    const int status = wxEntry(argc, argv);
    return outcome.endedAtStart ? outcome.exitStatus : status;
}
