#include "media/SwfMediaBackend.h"

#include <wx/defs.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "media/SwfKeyMap.h"
#include "media/swf/SwfContainer.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxSWFMediaBackend, wxMediaBackend);

wxSWFMediaBackend::wxSWFMediaBackend() : m_player(m_steadyClock) {
    UseAudioOutput();
}

wxSWFMediaBackend::wxSWFMediaBackend(const TickSource& clock) : m_player(clock) {
    UseAudioOutput();
}

void wxSWFMediaBackend::UseAudioOutput() {
    m_player.SetAudioSinkFactory([this]() {
        if (!m_audioOutput) m_audioOutput = ChooseAudioOutput();
        return CreateAudioSink(*m_audioOutput);
    });
}

bool wxSWFMediaBackend::CreateControl(wxControl* ctrl, wxWindow* parent, wxWindowID id,
                                      const wxPoint& pos, const wxSize& size, long style,
                                      const wxValidator& validator, const wxString& name) {
    m_ctrl = wxStaticCast(ctrl, wxMediaCtrl);
    const long borderless = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
    return m_ctrl->wxControl::Create(parent, id, pos, size, borderless, validator, name);
}

bool wxSWFMediaBackend::Load(const wxString& fileName) {
    wxFileName path(fileName);
    path.MakeAbsolute();
    path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // Each load first discards the previous movie.
    m_player.Unload();
    m_hasMovie = false;
    m_playsOn = false;
    m_paused = false;
    m_frameRate88 = 0;
    m_width = m_height = 0;

    std::vector<std::uint8_t> bytes;
    if (!ReadSwfFile(std::string(path.GetFullPath().utf8_str()), bytes)) return false;
    SwfStageInfo info;
    if (!ReadSwfStageInfo(bytes.data(), bytes.size(), info)) return false;
    // A file without a movie signature loads with frame rate 0 and size 0 x 0 and shows nothing;
    // a movie the engine cannot read fails, so the player reports it.
    if (info.isMovie && m_player.LoadBytes(bytes.data(), bytes.size()) != SwfParseStatus::Ok)
        return false;
    // Positions use the exact 8.8 rate the frames play at; a whole-number rate gives the same
    // numbers as the header's integer part.
    m_frameRate88 = info.isMovie ? m_player.Movie()->frameRate88 : 0;
    m_width = info.width;
    m_height = info.height;
    m_hasMovie = true;
    m_playsOn = info.isMovie && m_player.Endless();
    // Rests stopped on its first frame; the engine never loops.
    m_player.GotoFrame(0);
    return true;
}

bool wxSWFMediaBackend::Play() {
    m_paused = false;
    m_player.Play();
    return true;
}

bool wxSWFMediaBackend::Pause() {
    m_paused = true;
    m_player.StopPlay();
    return true;
}

bool wxSWFMediaBackend::Stop() {
    m_paused = false;
    m_player.StopPlay();
    m_player.GotoFrame(0);
    return true;
}

wxMediaState wxSWFMediaBackend::GetState() {
    if (m_player.IsPlaying()) return wxMEDIASTATE_PLAYING;
    // Paused on the first frame reads as stopped, unless the movie lives past its timeline:
    // its clips have moved on, and playing again must not load it afresh.
    if (m_player.CurrentFrame() != 0 || (m_paused && m_playsOn)) return wxMEDIASTATE_PAUSED;
    return wxMEDIASTATE_STOPPED;
}

bool wxSWFMediaBackend::SetPosition(wxLongLong where) {
    const std::int64_t frame = static_cast<std::int64_t>(m_frameRate88) * where.GetValue() / 256000;
    m_player.GotoFrame(
        frame < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(frame, UINT32_MAX)));
    return true;
}

wxLongLong wxSWFMediaBackend::GetPosition() {
    const std::int64_t rate = m_frameRate88;
    if (rate <= 0) return 0;  // not a movie: nothing to divide by
    return static_cast<std::int64_t>(m_player.CurrentFrame()) * 256000 / rate;
}

wxLongLong wxSWFMediaBackend::GetDuration() {
    const std::int64_t rate = m_frameRate88;
    if (rate <= 0) return 0;
    return static_cast<std::int64_t>(m_player.TotalFrames()) * 256000 / rate;
}

wxSize wxSWFMediaBackend::GetVideoSize() const {
    if (!m_hasMovie) return wxSize(400, 300);
    return wxSize(static_cast<int>(m_width), static_cast<int>(m_height));
}

bool wxSWFMediaBackend::SetVolume(double percent) {
    // A share of full volume, never more; the system mixer is not touched.
    m_player.SetVolume(kSavedVolume * percent / 100.0);
    return true;
}

int wxSWFMediaBackend::DrawFrame(cairo_t* cr) {
    if (!m_player.IsLoaded() || m_drawWidth <= 0 || m_drawHeight <= 0) return 0;
    m_player.Draw(cr, m_drawWidth, m_drawHeight);
    return 1;
}

void wxSWFMediaBackend::SetDrawSize(int width, int height) {
    m_drawWidth = width;
    m_drawHeight = height;
}

bool wxSWFMediaBackend::MouseOnPicture(PictureMouse action, double x, double y) {
    if (!m_player.IsLoaded() || m_drawWidth <= 0 || m_drawHeight <= 0) return false;
    switch (action) {
        case PictureMouse::Move:
            return m_player.MouseMove(x, y, m_drawWidth, m_drawHeight);
        case PictureMouse::Press:
            return m_player.MouseDown(x, y, m_drawWidth, m_drawHeight);
        case PictureMouse::Release:
            return m_player.MouseUp(x, y, m_drawWidth, m_drawHeight);
        case PictureMouse::Leave:
            return m_player.MouseLeave();
    }
    return false;
}

bool wxSWFMediaBackend::TakeKey(int keyCode, int character, bool shift) {
    return m_player.IsLoaded() && m_player.KeyDown(SwfKeyFromToolkit(keyCode, character, shift));
}

bool wxSWFMediaBackend::TakeKeyRelease(int keyCode, int character) {
    return m_player.IsLoaded() && m_player.KeyUp(SwfKeyFromToolkit(keyCode, character, false));
}
