#include "media/OpenAhead.h"

#include <gst/gst.h>
#include <wx/filename.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "media/PlaybinPipeline.h"

namespace {

struct Slot {
    std::mutex lock;
    bool pending = false;  // started and not yet taken or let go
    std::string path;
    std::thread opener;
    OpenedAhead result;  // written by the opener, read once it has been joined
};

// Never destroyed: a program that ends without its exit steps (the display lost) must not end
// on a thread object still joinable.
Slot& TheSlot() {
    static Slot* slot = new Slot;
    return *slot;
}

// Waits for the opener, then hands its result out when it was for path; call with the lock held.
std::optional<OpenedAhead> Finish(Slot& slot, const std::string& path) {
    if (slot.opener.joinable()) slot.opener.join();
    const bool wanted = slot.pending && slot.path == path;
    slot.pending = false;
    OpenedAhead result = std::move(slot.result);
    slot.result = OpenedAhead();
    if (!wanted) return std::nullopt;  // a pipeline not wanted stops here
    return result;
}

}  // namespace

bool PlaysOnGStreamer(const wxString& extension) {
    return extension == "flv" || extension == "mp4";
}

bool StartOpeningAhead(const wxString& fileName) {
    wxString extension;
    wxFileName::SplitPath(fileName, nullptr, nullptr, &extension);
    if (!PlaysOnGStreamer(extension.Lower())) return false;
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    if (slot.pending) return false;
    slot.pending = true;
    // The same bytes the backend's Load gets from the same name.
    slot.path = static_cast<const char*>(fileName.fn_str());
    slot.opener = std::thread([&result = slot.result, path = slot.path] {
        gst_init(nullptr, nullptr);
        result.audio = ChooseAudioOutput();
        result.pipeline = PlaybinPipeline::Open(path, result.audio, kPrerollLimit, &result.failure);
    });
    return true;
}

std::optional<OpenedAhead> TakeOpenedAhead(const std::string& path) {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    return Finish(slot, path);
}

void DiscardOpenedAhead() {
    Slot& slot = TheSlot();
    std::lock_guard<std::mutex> hold(slot.lock);
    Finish(slot, std::string());
}
