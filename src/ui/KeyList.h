#pragma once
// Every keyboard key of the main window with what it does: the one list the "Keyboard keys"
// window shows and README and telvo(1) repeat. Plain values, any thread.

#include <vector>

struct KeyHelp {
    const char* keys;  // as printed on the keyboard, the same in every language
    const char* what;  // the original (Japanese) text; shown through the translations
};

const std::vector<KeyHelp>& MainWindowKeys();
