#include "media/MediaCtrl.h"

#include "media/MediaBackendCommonBase.h"

namespace {

bool IsMediaBackendClass(const wxString& className) {
    const wxClassInfo* info = wxClassInfo::FindClass(className);
    return info != nullptr && info->IsKindOf(wxCLASSINFO(wxMediaBackend)) && info->IsDynamic();
}

}  // namespace

MediaCtrl::MediaCtrl(wxWindow* parent, const wxString& fileName, const wxSize& size,
                     const wxString& backendClassName, const wxString& windowName) {
    // The library would try every backend it knows for an empty name, and would cast any
    // registered class to a backend, so only a real backend name reaches it.
    if (IsMediaBackendClass(backendClassName) &&
        Create(parent, wxID_ANY, fileName, wxDefaultPosition, size, 0, backendClassName,
               wxDefaultValidator, windowName)) {
        return;
    }
    // Without a backend the library never creates the window; create a plain one so the control
    // still belongs to its parent (shown, hidden and destroyed with it) and simply cannot load.
    m_imp = nullptr;
    m_bLoaded = false;
    // Sized afterwards, so the size is not also taken as a best size: without a backend there
    // is no video and the best size stays 0 x 0.
    if (!GetHandle() && wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxBORDER_NONE, wxDefaultValidator, windowName)) {
        SetSize(size);
    }
}

MediaBackendCommonBase* MediaCtrl::GetBackend() const {
    // The backends register wxMediaBackend as their base class, so the library's class
    // information cannot tell ours from its own; the language can.
    return dynamic_cast<MediaBackendCommonBase*>(m_imp);
}
