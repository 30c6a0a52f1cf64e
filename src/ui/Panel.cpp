#include "ui/Panel.h"

#include <gtk/gtk.h>
#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/mediactrl.h>

#include <algorithm>
#include <cstdint>

#include "engine/CommentEngine.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"

namespace {

// Copies an RGB24 picture onto the paint DC at (0, 0), covering width x height window pixels:
// straight through the DC's own Cairo context where the toolkit has one (GTK 3), else through a
// bitmap. A picture made in device pixels for exactly that rectangle lands on them 1:1.
void ShowPicture(wxDC& dc, cairo_surface_t* picture, int width, int height) {
    const int pictureWidth = cairo_image_surface_get_width(picture);
    const int pictureHeight = cairo_image_surface_get_height(picture);
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return;
    if (auto* cr = static_cast<cairo_t*>(dc.GetImpl()->GetCairoContext())) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_clip(cr);
        cairo_scale(cr, double(width) / pictureWidth, double(height) / pictureHeight);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    wxImage image(pictureWidth, pictureHeight, false);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    unsigned char* out = image.GetData();
    for (int y = 0; y < pictureHeight; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < pictureWidth; ++x) {
            *out++ = (row[x] >> 16) & 0xFF;
            *out++ = (row[x] >> 8) & 0xFF;
            *out++ = row[x] & 0xFF;
        }
    }
    if (pictureWidth != width || pictureHeight != height) image.Rescale(width, height);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

}  // namespace

bool PaintPacer::ShouldDraw(std::uint32_t now, std::int64_t cycle) {
    const bool newCycle = cycle != kNoCycle && cycle != m_lastCycle;
    if (m_drewBefore && now - m_lastDraw < kMinimumGap && !newCycle) return false;
    m_lastDraw = now;
    m_lastCycle = cycle;
    m_drewBefore = true;
    return true;
}

int PaintPacer::Interval(std::uint32_t start, std::uint32_t end) {
    const std::uint32_t cost = end - start;
    return cost < static_cast<std::uint32_t>(kMinimumInterval)
               ? kMinimumInterval
               : static_cast<int>(std::min<std::uint32_t>(cost, INT32_MAX));
}

// clang-format off
wxBEGIN_EVENT_TABLE(Panel, wxPanel)
    EVT_PAINT(Panel::OnPaint)
    EVT_MOTION(Panel::OnMouse)
    EVT_LEFT_DOWN(Panel::OnMouse)
    EVT_LEFT_DCLICK(Panel::OnMouse)
    EVT_LEFT_UP(Panel::OnMouse)
    EVT_LEAVE_WINDOW(Panel::OnMouse)
wxEND_EVENT_TABLE();
// clang-format on

Panel::Panel(wxWindow* parent, PanelOwner& owner, const TickSource& clock)
    : m_owner(owner), m_clock(clock) {
    // Set before the window exists so no toolkit background is ever drawn under our picture.
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    Create(parent, wxID_ANY, wxPoint(0, 0), wxSize(200, 250),
           wxTAB_TRAVERSAL | wxBORDER_NONE | wxCLIP_CHILDREN, "panel");
}

void Panel::SetDrawSize(int width, int height) {
    m_drawWidth.store(width, std::memory_order_relaxed);
    m_drawHeight.store(height, std::memory_order_relaxed);
}

double Panel::PictureScale() const {
    const double scale = GetContentScaleFactor();
    return scale > 0 ? scale : 1.0;
}

wxSize Panel::PicturePixels() const {
    const double scale = PictureScale();
    return wxSize(static_cast<int>(DrawWidth() * scale + 0.5),
                  static_cast<int>(DrawHeight() * scale + 0.5));
}

bool Panel::SetDirectPainting(bool direct) {
    auto* widget = static_cast<GtkWidget*>(GetHandle());
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window) return false;
    // GTK paints a widget unbuffered only into a window of its own on the server.
    if (direct && !gdk_window_ensure_native(window)) return false;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_set_double_buffered(widget, !direct);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

void Panel::SetFrameClockPacing(bool use) {
    m_useFrameClock = use;
    if (!use) m_ticks.Stop();
}

bool Panel::OnFrameClockTick() {
    MediaCtrl* media = m_owner.ActiveMedia();
    if (!media || media->GetState() != wxMEDIASTATE_PLAYING) return false;
    RefreshRect(wxRect(0, 0, DrawWidth(), DrawHeight()), false);
    return true;
}

void Panel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    MediaCtrl* media = m_owner.ActiveMedia();
    if (media && media->GetState() == wxMEDIASTATE_PLAYING) {
        PaintPlaying(dc, *media);
    } else {
        PaintStill(dc);
    }
}

void Panel::OnMouse(wxMouseEvent& event) {
    event.Skip();
    using Mouse = MediaBackendCommonBase::PictureMouse;
    MediaCtrl* media = m_owner.ActiveMedia();
    MediaBackendCommonBase* backend = media ? media->GetBackend() : nullptr;
    // Only a playing movie answers: paused or stopped, its picture stands still as a video's.
    const bool live = backend && media->GetState() == wxMEDIASTATE_PLAYING;
    if (live) {
        const wxPoint at = event.GetPosition();
        const bool inside = at.x >= 0 && at.y >= 0 && at.x < DrawWidth() && at.y < DrawHeight();
        // The backend draws in device pixels; a press outside the picture is not the movie's,
        // but a release is, so a press dragged off the picture still ends.
        const double scale = PictureScale();
        const double x = at.x * scale;
        const double y = at.y * scale;
        if (event.Leaving()) {
            backend->MouseOnPicture(Mouse::Leave, x, y);
        } else if (event.LeftDown() || event.LeftDClick()) {
            if (inside) backend->MouseOnPicture(Mouse::Press, x, y);
        } else if (event.LeftUp()) {
            backend->MouseOnPicture(Mouse::Release, x, y);
        } else if (inside || event.LeftIsDown()) {
            backend->MouseOnPicture(Mouse::Move, x, y);
        } else {
            backend->MouseOnPicture(Mouse::Leave, x, y);
        }
    }
    const bool hand = live && backend->OverClickable();
    if (hand != m_handCursor) {
        m_handCursor = hand;
        SetCursor(hand ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    }
}

void Panel::PaintPlaying(wxDC& dc, MediaCtrl& media) {
    // The repaint thread's request brings the first playing paint; from then on the frame clock
    // asks for one frame per screen refresh, which a sleeping thread cannot hit.
    if (m_useFrameClock && !m_ticks.Running()) {
        m_ticks.Start(*this, [this] { return OnFrameClockTick(); });
    }
    const std::uint32_t now = m_clock.Now();
    if (!m_pacer.ShouldDraw(now, m_ticks.Running() ? m_ticks.Cycle() : PaintPacer::kNoCycle)) {
        // Too soon for a new frame. The toolkit does not keep the window's old pixels for us,
        // so the last composed picture goes up again (one copy, no decoding or comment work).
        if (cairo_surface_t* last = m_composer.Picture()) {
            ShowPicture(dc, last, DrawWidth(), DrawHeight());
        }
        PaintOutsidePicture(dc);
        return;
    }
    const wxSize pixels = PicturePixels();
    cairo_surface_t* picture = m_composer.Compose(
        pixels.x, pixels.y, media.GetBackend(), m_owner.Engine(),
        [&] { return CommentTime(m_clock.Now(), m_owner.SyncTick(), m_owner.SyncPosition()); });
    if (picture) {
        ShowPicture(dc, picture, DrawWidth(), DrawHeight());
        ++m_framesDrawn;
    }
    PaintOutsidePicture(dc);
    m_owner.SetPaintInterval(m_ticks.Running() ? PaintPacer::kFrameClockInterval
                                               : PaintPacer::Interval(now, m_clock.Now()));
}

void Panel::ComposeAgain() {
    MediaCtrl* media = m_owner.ActiveMedia();
    if (!media || !m_composer.Picture()) return;
    const wxSize pixels = PicturePixels();
    const std::int64_t t = m_owner.Engine().LastPassTime();
    m_composer.Compose(pixels.x, pixels.y, media->GetBackend(), m_owner.Engine(),
                       [t] { return t; });
    Refresh(false);
}

void Panel::PaintStill(wxDC& dc) {
    const int width = DrawWidth();
    const int height = DrawHeight();
    // The comments as they stood go up with the frame: the picture is shown, not composed again
    // (the engine's cursor was rewound by the pause).
    if (cairo_surface_t* last = m_composer.Picture()) {
        ShowPicture(dc, last, width, height);
    } else if (width > 0 && height > 0) {
        dc.SetBrush(*wxTheBrushList->FindOrCreateBrush(wxColour("black")));
        dc.DrawRectangle(0, 0, width, height);
    }
    PaintOutsidePicture(dc);
}

void Panel::PaintOutsidePicture(wxDC& dc) {
    const wxSize client = GetClientSize();
    const int width = std::max(0, DrawWidth());
    const int height = std::max(0, DrawHeight());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    if (client.x > width) dc.DrawRectangle(width, 0, client.x - width, client.y);
    if (client.y > height)
        dc.DrawRectangle(0, height, std::min(width, client.x), client.y - height);
}
