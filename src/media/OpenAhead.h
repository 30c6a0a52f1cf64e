#pragma once
// The video named on the command line starts opening before the window exists. GStreamer's own
// start, loading the demuxer and decoder plugins and decoding the first frame take about as long
// as building the window, and they need nothing of it: they run on a thread of their own
// meanwhile, and the GStreamer backend's first Load of that same file takes the result instead of
// opening the file again.
// Threads: every function on the GUI thread; the opening runs on its own thread.

#include <wx/string.h>

#include <chrono>
#include <memory>
#include <optional>

#include "media/AudioOutput.h"
#include "media/MediaOpenFailure.h"

class PlaybinPipeline;

// True for a lower-cased file extension the GStreamer backend plays (flv, mp4).
bool PlaysOnGStreamer(const wxString& extension);

// A file that has not shown its first frame by then is not going to.
constexpr std::chrono::milliseconds kPrerollLimit{5000};

// Starts opening fileName (as the backend's Load would get it) on a thread of its own when its
// extension is one the GStreamer backend plays and no opening ahead is pending; GStreamer is
// initialised on that thread first. True when it started: gst_init on any other thread then
// waits for that thread's initialisation.
bool StartOpeningAhead(const wxString& fileName);

// What the opening ahead gave: the pipeline prerolled at 0, or null and why it failed.
struct OpenedAhead {
    std::unique_ptr<PlaybinPipeline> pipeline;
    AudioOutput audio = AudioOutput::Silent;  // the output it chose and opened with
    MediaOpenFailure failure;
};

// Once its opening has finished (waiting for it), what was opened ahead for path (the file
// system's bytes of the name). Empty when nothing was started for path; what was started for
// another name is let go. Either way nothing is left for a later call.
std::optional<OpenedAhead> TakeOpenedAhead(const std::string& path);

// Lets go of anything opened ahead and never taken, waiting for its opening to finish (at exit).
void DiscardOpenedAhead();
