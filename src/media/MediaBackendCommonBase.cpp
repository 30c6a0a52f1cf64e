#include "media/MediaBackendCommonBase.h"

// Class information so that MediaCtrl can tell the program's backends from the library's.
wxIMPLEMENT_ABSTRACT_CLASS(MediaBackendCommonBase, wxMediaBackend);
