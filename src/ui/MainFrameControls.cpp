// The commands behind the window's other controls and keys: the radio panels' buttons, lock and
// shadow, volume, comment limit and picture size, full screen. GUI thread only.
#include <algorithm>

#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "ui/FrameSizing.h"
#include "ui/MainFrame.h"

namespace {

constexpr double kFullScreenFactor = -2.0;

}  // namespace

// ---- Buttons ----

void MainFrame::TogglePanel(wxWindow* panel) {
    const bool open = panel->IsShown();
    m_volumeSlider->Show(open);
    panel->Show(!open);
    m_sliderRow->Layout();
}

void MainFrame::ToggleStayOnTop() {
    m_stayOnTop = !m_stayOnTop;
    m_lockButton->SetBitmapLabel(ButtonPicture(m_stayOnTop ? "lock_hover" : "lock",
                                               m_lockButton->GetBitmapLabel().GetWidth()));
    SetStayOnTop(m_stayOnTop);
}

void MainFrame::ToggleShadow() {
    const bool on = !m_engine.Shadow();
    m_engine.SetShadow(on);
    m_shadowButton->SetBitmapLabel(
        ButtonPicture(on ? "shadow" : "shadow_hover", m_shadowButton->GetBitmapLabel().GetWidth()));
}

void MainFrame::SetStayOnTop(bool on) {
    const long style = GetWindowStyleFlag();
    const long wanted = on ? style | wxSTAY_ON_TOP : style & ~wxSTAY_ON_TOP;
    if (wanted != style) SetWindowStyleFlag(wanted);
}

void MainFrame::ShowPlayButton(bool playing) {
    SetButtonPictures(m_playButton, playing ? "pause" : "play",
                      playing ? "pause_hover" : "play_hover");
}

void MainFrame::SetButtonPictures(wxBitmapButton* button, const wxString& normal,
                                  const wxString& hover) {
    // A picture missing from the skin keeps the size of the one it replaces.
    const int size = std::max(1, button->GetBitmapLabel().GetWidth());
    button->SetBitmapLabel(ButtonPicture(normal, size));
    button->SetBitmapCurrent(ButtonPicture(hover, size));
}

// ---- Volume ----

void MainFrame::ApplyVolume(int percent) {
    if (MediaBackendCommonBase* backend = m_media->GetBackend()) backend->SetVolume(percent);
}

void MainFrame::SetVolumePercent(int percent) {
    m_volumeSlider->SetValue(percent);
    ApplyVolume(percent);
}

void MainFrame::ChangeVolume(int percent) {
    SetVolumePercent(std::clamp(m_volumeSlider->GetValue() + percent, 0, 100));
}

void MainFrame::ToggleMute() {
    const int volume = m_volumeSlider->GetValue();
    if (volume > 0) {
        m_volumeBeforeMute = volume;
        SetVolumePercent(0);
    } else {
        SetVolumePercent(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 100);
    }
}

// ---- Radio panels: comment limit and picture size ----

void MainFrame::SetCommentLimit(int limit) {
    m_engine.SetLimit(limit);
    m_commentPanel->Hide();
    m_volumeSlider->Show();
    m_sliderRow->Layout();
}

void MainFrame::SetSizeMode(wxWindowID id) {
    switch (id) {
        case ID_SIZE_10:
            ApplySizeFactor(1.0);
            break;
        case ID_SIZE_20:
            ApplySizeFactor(2.0);
            break;
        case ID_SIZE_15:
            ApplySizeFactor(1.5);
            break;
        case ID_SIZE_FULL:
            ApplySizeFactor(kFullScreenFactor);
            break;
        default:
            break;
    }
}

void MainFrame::ApplySizeFactor(double factor) {
    if (factor < 0 && m_sizeFactor > 0) m_factorBeforeFullScreen = m_sizeFactor;
    m_sizeFactor = factor;
    if (IsFullScreen() && factor >= 0) SwitchFullScreen(false);
    if (!IsFullScreen() && factor < 0) SwitchFullScreen(true);
    m_sizePanel->Hide();
    m_volumeSlider->Show();
    m_sliderRow->Layout();
    SelectSizeRadio();  // a key may have chosen the size

    // The current video starts again from its beginning at the new size.
    StopPlayback();
    PlayOrPause();
}

void MainFrame::SwitchFullScreen(bool on) {
    // The control holds the picture area in the sizer while the frame changes size.
    const bool wasShown = m_media->IsShown();
    m_media->Show();
    if (on) PlaceCommentList();
    RequestFullScreen(*this, on);
    if (!on) PlaceCommentList();
    m_media->Show(wasShown);
    m_panel->Layout();
}

void MainFrame::ToggleFullScreen() {
    ApplySizeFactor(m_sizeFactor < 0 ? m_factorBeforeFullScreen : kFullScreenFactor);
}
