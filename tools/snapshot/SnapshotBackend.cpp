/*
 * Picks a media backend class name from a video path's extension, then creates an object of that
 * class by name through wxWidgets' runtime class information.
 */
#include "SnapshotBackend.h"

#include <wx/object.h>

#include <algorithm>
#include <cctype>

#include "media/MediaBackendCommonBase.h"

std::string SnapshotBackendClassFor(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    std::string extension;
    // A dot before the last slash belongs to a folder, so "/a.b/clip" has no extension and gets
    // the FLV class.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot + 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "swf" ? "wxSWFMediaBackend" : "wxFLVMediaBackend";
}

std::unique_ptr<MediaBackendCommonBase> MakeSnapshotBackend(const std::string& className) {
    wxObject* made = wxCreateDynamicObject(wxString::FromUTF8(className));
    auto* backend = dynamic_cast<MediaBackendCommonBase*>(made);
    // After a failed cast nothing else owns the object; deleting null is harmless.
    if (backend == nullptr) delete made;
    return std::unique_ptr<MediaBackendCommonBase>(backend);
}
