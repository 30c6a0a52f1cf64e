#include "media/SwfMediaBackend.h"

#include <wx/defs.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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
    // The movie's numbering of a key for its key conditions, and the code scripts read.
    struct Special {
        int wxKey;
        std::uint8_t buttonKey;
        std::int32_t scriptCode;
    };
    static constexpr Special kSpecial[] = {
        {WXK_LEFT, 1, 37},          {WXK_RIGHT, 2, 39},  {WXK_HOME, 3, 36},   {WXK_END, 4, 35},
        {WXK_INSERT, 5, 45},        {WXK_DELETE, 6, 46}, {WXK_BACK, 8, 8},    {WXK_RETURN, 13, 13},
        {WXK_NUMPAD_ENTER, 13, 13}, {WXK_UP, 14, 38},    {WXK_DOWN, 15, 40},  {WXK_PAGEUP, 16, 33},
        {WXK_PAGEDOWN, 17, 34},     {WXK_TAB, 18, 9},    {WXK_ESCAPE, 19, 27}};
    std::uint8_t buttonKey = 0;
    std::int32_t scriptCode = 0;
    for (const Special& s : kSpecial)
        if (s.wxKey == keyCode) {
            buttonKey = s.buttonKey;
            scriptCode = s.scriptCode;
        }
    if (!buttonKey && character >= 32 && character < 127) {
        // Key-down events name letters in upper case; the movie sees the character typed.
        const bool letter = character >= 'A' && character <= 'Z';
        buttonKey = static_cast<std::uint8_t>(letter && !shift ? character - 'A' + 'a' : character);
        scriptCode = character;
    }
    if (!m_player.IsLoaded() || !m_player.WantsKey(buttonKey)) return false;
    m_player.KeyPress(buttonKey, scriptCode);
    return true;
}
