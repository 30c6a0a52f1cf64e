#include "app/Shell.h"

#include <gst/gst.h>
#include <wx/log.h>

#include <csignal>
#include <cstdio>
#include <utility>

#include "app/DisplayLoss.h"
#include "app/ShellWindow.h"
#include "media/OpenAhead.h"
#include "platform/Fonts.h"
#include "platform/InstanceFolder.h"
#include "platform/InstanceServer.h"
#include "ui/InterfaceTexts.h"
#include "ui/MainFrame.h"

namespace {

void SayOnStderr(const std::string& text) {
    std::fprintf(stderr, "telvo: %s\n", text.c_str());
}

// A name as the file system's bytes, the way the backends open it again (fn_str).
wxString FileSystemName(const std::string& bytes) {
    return wxString(bytes.c_str(), *wxConvFileName);
}

// SIGTERM and SIGINT (Ctrl+C in the terminal that started us) close the window as its close
// box does, so the settings are saved. The library runs this on the GUI thread, from its loop.
void CloseOnSignal(int) {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top && !top->IsBeingDeleted()) {
        top->Close(true);
    } else if (wxTheApp) {
        wxTheApp->ExitMainLoop();
    }
}

}  // namespace

Shell::Shell(std::vector<std::string> arguments, ShellOutcome& outcome)
    : m_arguments(std::move(arguments)),
      m_outcome(outcome),
      m_inbox(
          [](std::function<void()> work) {
              // The GUI library's queue is safe to use from any thread.
              if (wxTheApp) wxTheApp->CallAfter(std::move(work));
          },
          [this](const std::string& path) { OpenHandedOverPath(path); }) {}

Shell::~Shell() = default;

bool Shell::Initialize(int& argc, wxChar** argv) {
    m_start = DecideStartRole(DefaultInstanceFolder());
    if (m_start.role == StartRole::HandOver) return HandOverAndEnd();
    // Before the toolkit or anything else lays out text, so that the comment face resolves to
    // the Japanese gothic.
    InstallFontAliases();
    // Until the toolkit is up, its messages (its own failure without a display included) go to
    // stderr: a message box would need the display that may be missing.
    wxLog* guiLog = wxLog::SetActiveTarget(new wxLogStderr);
    const bool started = wxApp::Initialize(argc, argv);
    delete wxLog::SetActiveTarget(guiLog);
    return started;
}

bool Shell::OnInit() {
    // The library's own command-line parsing (wxApp::OnInit) is left out on purpose: there are
    // no options, and a file name may look like one.
    if (m_start.role == StartRole::PlayerAlone) {
        SayOnStderr(m_start.why + "; later starts will open windows of their own");
    }
    // The video named starts opening now, GStreamer's start included, on a thread of its own:
    // that takes about as long as building the window, which needs none of it.
    const bool openingAhead =
        !m_arguments.empty() && StartOpeningAhead(FileSystemName(m_arguments.front()));
    if (!openingAhead) gst_init(nullptr, nullptr);
    SetSignalHandler(SIGTERM, CloseOnSignal);
    SetSignalHandler(SIGINT, CloseOnSignal);
    SayWhenTheDisplayGoesAway();
    SetUpInterfaceLanguage();

    auto* frame = new MainFrame("telvo");
    m_frame = frame;
    const Settings& settings = frame->GetSettings();
    ShowStartupWindow(*this, *frame, settings.windowX, settings.windowY, settings.scale);
    // Listening only once the window exists: a start before that finds no player and ends, as
    // it would while this one is still coming up.
    if (m_start.role == StartRole::Player) ListenForLaterStarts(std::move(m_start.lock));

    if (!m_arguments.empty()) {
        frame->SetVideoPath(FileSystemName(m_arguments.front()));
        frame->PlayOrPause();  // as the play button does
    }
    PlaceStartupWindow(*frame, settings.windowX, settings.windowY);
    return true;
}

bool Shell::HandOverAndEnd() {
    m_outcome.endedAtStart = true;
    m_outcome.exitStatus = 0;
    switch (HandOverFirstArgument(m_arguments, DefaultInstanceFolder())) {
        case HandOverOutcome::NothingToSend:
        case HandOverOutcome::Delivered:
            return false;
        case HandOverOutcome::NoPlayer:
            SayOnStderr("a player holds the lock but did not listen within " +
                        std::to_string(kPlayerStartWait.count() / 1000) + " s; " +
                        m_arguments.front() + " was not opened");
            break;
        case HandOverOutcome::Refused:
            SayOnStderr(m_arguments.front() +
                        ": not a name the running player can take (not UTF-8, or too long)");
            break;
        case HandOverOutcome::Failed:
            SayOnStderr("the running player did not confirm taking " + m_arguments.front());
            break;
    }
    m_outcome.exitStatus = 1;
    return false;
}

void Shell::ListenForLaterStarts(InstanceLock lock) {
    m_server = std::make_unique<InstanceServer>(
        std::move(lock), [this](const std::string& path) { m_inbox.Take(path); });
    std::string why;
    if (!m_server->Start(&why)) {
        SayOnStderr(why + "; later starts will open windows of their own");
        // Without a listener the lock would only make later starts give up silently.
        m_server.reset();
    }
}

void Shell::OpenHandedOverPath(const std::string& path) {
    MainFrame* frame = m_frame.get();
    if (frame == nullptr || frame->IsBeingDeleted()) return;
    frame->Raise();
    frame->OpenHandedOverPath(FileSystemName(path));
}

int Shell::OnExit() {
    // Paths still on their way open nothing now.
    m_inbox.Close();
    if (m_server) m_server->Stop();
    m_server.reset();
    DiscardOpenedAhead();
    wxApp::OnExit();
    return 0;
}
