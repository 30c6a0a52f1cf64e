#pragma once
// The program's application object. A start either becomes the player or, when a player of the
// same user already runs, hands its first argument to it and ends. The player sets up the fonts
// and GStreamer, brings up the main window, plays the command-line file and, for as long as it
// runs, opens the files that later starts hand over. GUI thread, except the handoff server's own
// thread, which only leaves paths in the inbox for the GUI thread.

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

#include "app/HandoffInbox.h"
#include "app/ShellStartRole.h"

class InstanceServer;
class MainFrame;

// How a start that never became the player ended; the GUI library's own exit status cannot
// say, since it reports every refused start as a failure.
struct ShellOutcome {
    bool endedAtStart = false;
    int exitStatus = 0;  // 0: handed over or nothing to hand over; 1: the file was not taken
};

class Shell : public wxApp {
  public:
    // arguments: the command line after the program's name, as the system's bytes; only the
    // first is used. outcome must outlive the Shell (the GUI library deletes it at the end).
    Shell(std::vector<std::string> arguments, ShellOutcome& outcome);
    ~Shell() override;

    // Decides the start's role before the toolkit starts, so a start that only hands its file
    // over needs no display; false (the process ends) for such a start.
    bool Initialize(int& argc, wxChar** argv) override;
    // The player's start-up: window, handoff server, the command-line file.
    bool OnInit() override;
    // Stops taking handed-over files, then lets later starts become the player. Returns 0.
    int OnExit() override;

  private:
    bool HandOverAndEnd();
    void ListenForLaterStarts(InstanceLock lock);
    // GUI thread: raises the main window and has it open a handed-over path.
    void OpenHandedOverPath(const std::string& path);

    std::vector<std::string> m_arguments;
    ShellOutcome& m_outcome;
    StartDecision m_start;  // holds the player lock from Initialize until the server takes it
    wxWeakRef<MainFrame> m_frame;  // empties itself when the window is destroyed
    HandoffInbox m_inbox;
    std::unique_ptr<InstanceServer> m_server;
};
