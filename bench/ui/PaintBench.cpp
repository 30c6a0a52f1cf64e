// Cost of one picture of the video panel, measured under Xvfb (xvfb-run -a bench/bench_ui_paint)
// with the real GStreamer backend and the demo media (tools/make-demo.sh <build>/media <build>):
//   Compose/frame:      the backend's frame into the off-screen picture (the baseline)
//   Compose/comments:   the same with the demo's comments due at 5.5 s drawn over it
//   Paint/whole:        a whole repaint of the picture rectangle while playing: compose,
//                       copy to the window, and the X server done with it (gdk_display_sync)
//   Paint/direct:       the same painted straight into the panel's window, without GTK's
//                       double buffer (Panel::SetDirectPainting)
// Each at the video's own size (640x360), 1280x720 and 1920x1080 (give the server a screen that
// large: xvfb-run -a -s "-screen 0 2048x1280x24"). Compare them within one run.

#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <gst/gst.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

#include "TelvoPaths.h"
#include "WxBenchMain.h"
#include "engine/CommentEngine.h"
#include "engine/FrameComposer.h"
#include "media/MediaBackendCommonBase.h"
#include "media/MediaCtrl.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "ui/Panel.h"

namespace {

const std::string kVideo = std::string(TELVO_BINARY_DIR) + "/media/demo.mp4";

// A window with the panel and a playing demo video, shared by every benchmark.
class Stage : public PanelOwner {
  public:
    bool Open() {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1940, 1110));
        m_panel = new Panel(m_frame, *this, m_clock);
        m_media = new MediaCtrl(m_panel, wxEmptyString, wxSize(100, 100), "wxFLVMediaBackend",
                                "mediaCtrl");
        m_media->Hide();
        m_frame->Show();
        if (!m_media->GetBackend() || !m_media->Load(wxString::FromUTF8(kVideo))) return false;
        if (!m_media->Play()) return false;
        m_syncTick = m_clock.Now();
        m_syncPosition = 0;
        for (int i = 0; i < 200; ++i) wxTheApp->Yield(true);
        return true;
    }
    void Close() {
        if (!m_frame) return;
        m_media->Stop();
        m_frame->Destroy();
        wxTheApp->Yield(true);
    }
    void SetSize(int width, int height) {
        m_media->GetBackend()->SetDrawSize(width, height);
        m_panel->SetDrawSize(width, height);
        MessageRecorder messages;
        m_engine.LoadComments(width, height, kVideo, width / 640.0, messages);
    }

    MediaCtrl* ActiveMedia() const override { return m_media; }
    CommentEngine& Engine() override { return m_engine; }
    std::uint64_t SyncTick() const override { return m_syncTick; }
    std::int64_t SyncPosition() const override { return m_syncPosition; }
    void SetPaintInterval(int) override {}

    MediaCtrl* m_media = nullptr;
    Panel* m_panel = nullptr;
    CommentEngine m_engine;

  private:
    wxFrame* m_frame = nullptr;
    SteadyTickSource m_clock;
    std::uint64_t m_syncTick = 0;
    std::int64_t m_syncPosition = 0;
};

Stage* g_stage = nullptr;  // benchmark functions take no context of their own

void Compose(benchmark::State& state, bool comments) {
    const int width = static_cast<int>(state.range(0));
    const int height = width * 9 / 16;
    g_stage->SetSize(width, height);
    g_stage->m_engine.SetLimit(comments ? 100 : 0);
    FrameComposer composer;
    std::int64_t t = 5500;
    for (auto _ : state) {
        g_stage->m_engine.Rewind();
        composer.Forget();  // the same frame and time: the full cost, not the reuse
        cairo_surface_t* picture = composer.Compose(width, height, g_stage->m_media->GetBackend(),
                                                    g_stage->m_engine, [&] { return t; });
        benchmark::DoNotOptimize(picture);
    }
}

void ComposeFrame(benchmark::State& state) {
    Compose(state, false);
}
void ComposeComments(benchmark::State& state) {
    Compose(state, true);
}

void Paint(benchmark::State& state, bool direct) {
    g_stage->m_panel->SetDirectPainting(direct);
    const int width = static_cast<int>(state.range(0));
    const int height = width * 9 / 16;
    g_stage->SetSize(width, height);
    g_stage->m_engine.SetLimit(100);
    const long before = g_stage->m_panel->FramesDrawn();
    for (auto _ : state) {
        state.PauseTiming();
        wxMilliSleep(16);  // past the 15 ms guard, so every paint draws
        g_stage->m_engine.Rewind();
        state.ResumeTiming();
        // The picture rectangle only, as the repaint thread asks for it.
        g_stage->m_panel->RefreshRect(wxRect(0, 0, width, height), false);
        g_stage->m_panel->Update();
        gdk_display_sync(gdk_display_get_default());
    }
    // 1 when every timed repaint really composed a new picture.
    state.counters["drawn"] =
        double(g_stage->m_panel->FramesDrawn() - before) / static_cast<double>(state.iterations());
    g_stage->m_panel->SetDirectPainting(false);
}

void PaintWhole(benchmark::State& state) {
    Paint(state, false);
}
void PaintDirect(benchmark::State& state) {
    Paint(state, true);
}

}  // namespace

BENCHMARK(ComposeFrame)
    ->Name("Compose/frame")
    ->Arg(640)
    ->Arg(1280)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeComments)
    ->Name("Compose/comments")
    ->Arg(640)
    ->Arg(1280)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PaintWhole)
    ->Name("Paint/whole")
    ->Arg(640)
    ->Arg(1280)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PaintDirect)
    ->Name("Paint/direct")
    ->Arg(640)
    ->Arg(1280)
    ->Arg(1920)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    InstallFontAliases();
    setenv("TELVO_AUDIO_SINK", "fakesink", 0);
    gst_init(&argc, &argv);
    return RunOnSharedStage(argc, argv, "bench_ui_paint", g_stage,
                            "cannot play " + kVideo + " (run tools/make-demo.sh)");
}
