// Arbitrary bytes as the settings file: reading must never trip one of the GUI library's own
// checks (in the player that is a box offering SIGTRAP), values must come out in range, what
// Save would write must read back to the same values, and merging repeated groups must be done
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

bool SameValues(const Settings& a, const Settings& b) {
    return a.volume == b.volume && a.scale == b.scale && a.commentShadow == b.commentShadow &&
           a.windowX == b.windowX && a.windowY == b.windowY;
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
        std::fabs(first.scale) > 10.0) {
        std::abort();
    }
    std::string saved;
    if (!first.SavedText(&saved)) return 0;

    Settings again("");
    again.LoadText(saved);
    // The scale is written in whole percent, so it must already be one.
    if (!SameValues(first, again)) std::abort();
    return 0;
}
