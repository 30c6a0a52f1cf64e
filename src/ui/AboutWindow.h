#pragma once
// The About window: name, version, what the program does, and where its files live (settings
// file, NG word file, skin folders). Not modal; named "aboutWindow". GUI thread.

#include <wx/dialog.h>

#include <string>
#include <vector>

struct AboutFacts {
    std::string settingsFile;
    std::string ngWordFile;
    std::vector<std::string> skinFolders;  // default first
};

// Shows the window over parent (raising the one already open) and returns it.
wxDialog* ShowAboutWindow(wxWindow* parent, const AboutFacts& facts);
