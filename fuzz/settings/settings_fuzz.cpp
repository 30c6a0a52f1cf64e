// Arbitrary bytes as the settings file: reading must never trip one of the GUI library's own
// checks (in the player that is a box offering SIGTRAP), values must come out in range, what
// Save would write must read back to the same values (those of "Player" and of "Comments", both
// as read and as changed by the player before saving), and merging repeated groups must be done
// in one pass (merging its own output changes nothing).

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/IniGroups.h"
#include "platform/Settings.h"

namespace {

void AbortOnAssert(const wxString& file, int line, const wxString&, const wxString& cond,
                   const wxString& msg) {
    std::fprintf(stderr, "library assertion %s:%d %s %s\n", file.utf8_string().c_str(), line,
                 cond.utf8_string().c_str(), msg.utf8_string().c_str());
    std::abort();
}

// The library's warnings would otherwise go to a log window; here any is a finding.
class AbortOnLog : public wxLog {
  protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
        if (level <= wxLOG_Warning) {
            std::fprintf(stderr, "library warning: %s\n", text.utf8_string().c_str());
            std::abort();
        }
    }
};

bool SameChoices(const CommentChoices& a, const CommentChoices& b) {
    return a.maxScrollPerSecond == b.maxScrollPerSecond && a.dropAtRandom == b.dropAtRandom &&
           a.mergeRepeats == b.mergeRepeats && a.durationMs == b.durationMs &&
           a.opacityPercent == b.opacityPercent &&
           a.shadowOpacityPercent == b.shadowOpacityPercent &&
           a.sizeFollowsPicture == b.sizeFollowsPicture && a.sizePercent == b.sizePercent &&
           a.ngIgnoreCaseAndWidth == b.ngIgnoreCaseAndWidth;
}

bool SameValues(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.scale == b.scale && a.commentShadow == b.commentShadow &&
           a.windowX == b.windowX && a.windowY == b.windowY &&
           SameChoices(a.comments, b.comments) && a.commentListShown == b.commentListShown &&
           a.commentListWidth == b.commentListWidth;
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool ChoicesInRange(const Settings& s) {
    const CommentChoices& c = s.comments;
    return InRange(c.maxScrollPerSecond, 0, 1000) && InRange(c.durationMs, 1000, 10000) &&
           InRange(c.opacityPercent, 0, 100) && InRange(c.shadowOpacityPercent, 0, 100) &&
           InRange(c.sizePercent, 50, 200) && InRange(s.commentListWidth, 200, 1000);
}

// Choices as the player's menus may set them, taken from the input's last bytes, so that
// values other than those read (defaults included, which are written only over a key the file
// has) go through the file's own groups and keys too.
void ChangeChoices(const std::uint8_t* data, std::size_t size, Settings& s) {
    if (size < 4) return;
    const std::uint8_t* b = data + size - 4;
    CommentChoices& c = s.comments;
    c.maxScrollPerSecond = b[0] % 4 == 0 ? 0 : b[0] * 3;
    c.durationMs = 1000 + b[1] * 35;
    c.opacityPercent = b[2] % 101;
    c.shadowOpacityPercent = (b[2] * 7) % 101;
    c.sizePercent = 50 + b[3] % 151;
    c.dropAtRandom = b[0] & 1;
    c.mergeRepeats = b[1] & 1;
    c.sizeFollowsPicture = b[2] & 1;
    c.ngIgnoreCaseAndWidth = b[3] & 1;
    s.commentListShown = b[3] & 2;
    s.commentListWidth = 200 + b[1] * 3;
}

// What SavedText writes reads back as the values it was given.
void CheckReadBack(Settings& settings) {
    std::string saved;
    if (!settings.SavedText(&saved)) return;
    Settings again("");
    again.LoadText(saved);
    // The scale is written in whole percent, so it must already be one.
    if (!SameValues(settings, again)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The player reads its settings in the user's UTF-8 locale, where the library folds the case
    // of every letter in group and key names, not only ASCII ones.
    std::setlocale(LC_ALL, "C.UTF-8");
    wxInitialize();
    wxSetAssertHandler(AbortOnAssert);
    wxLog::SetActiveTarget(new AbortOnLog);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxSettingsFileBytes) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string merged = MergeRepeatedIniGroups(bytes);
    if (MergeRepeatedIniGroups(merged) != merged) std::abort();

    Settings first("");
    first.LoadText(bytes);
    if (first.volume < 0 || first.volume > 100 || !std::isfinite(first.scale) ||
        std::fabs(first.scale) > 10.0 || !ChoicesInRange(first)) {
        std::abort();
    }
    CheckReadBack(first);

    Settings changed("");
    changed.LoadText(bytes);
    ChangeChoices(data, size, changed);
    CheckReadBack(changed);
    return 0;
}
