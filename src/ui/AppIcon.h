#pragma once
// telvo's window icon at every size the desktop may ask for. GUI thread.

#include <wx/iconbndl.h>

wxIconBundle MakeAppIcons();
