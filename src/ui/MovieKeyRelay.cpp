/*
 * Registers a filter that sees events before any window handles them, and passes one window's key
 * releases and its deactivation to whichever backend m_media returns at that moment.
 */
#include "ui/MovieKeyRelay.h"

#include <wx/window.h>

#include "media/MediaBackendCommonBase.h"

MovieKeyRelay::MovieKeyRelay(wxTopLevelWindow* window,
                             std::function<MediaBackendCommonBase*()> media)
    : m_window(window), m_media(std::move(media)) {
    wxEvtHandler::AddFilter(this);
}

MovieKeyRelay::~MovieKeyRelay() {
    wxEvtHandler::RemoveFilter(this);
}

int MovieKeyRelay::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_UP) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (!window || wxGetTopLevelParent(window) != m_window) return Event_Skip;
        MediaBackendCommonBase* media = m_media();
        const auto& key = static_cast<const wxKeyEvent&>(event);
        if (media && media->TakeKeyRelease(key.GetKeyCode(), static_cast<int>(key.GetUnicodeKey())))
            return Event_Processed;
    } else if (type == wxEVT_ACTIVATE && event.GetEventObject() == m_window &&
               !static_cast<const wxActivateEvent&>(event).GetActive()) {
        if (MediaBackendCommonBase* media = m_media()) media->ReleaseKeys();
    }
    // Event_Skip lets normal handling go on. A release the media did not take still reaches the
    // focused control, and a deactivation still reaches the window's own handlers.
    return Event_Skip;
}
