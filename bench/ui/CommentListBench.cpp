// The comment list beside the picture with the 100k-comment file of tools/make-demo.sh, under
// Xvfb (xvfb-run -a bench/bench_ui_comment_list):
//   CommentList/load:    the engine loading big-100k.xml (parse, NG, measure, layout): the
//                        baseline the list's costs are read against
//   CommentList/fill:    the list taking the loaded comments and showing its first rows (the
//                        virtual list's fill, a paint, and the X server done with it)
//   CommentList/search:  typing a search over the 100k comments: the rows kept and shown
// Compare them within one run.

#include <benchmark/benchmark.h>
#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <string>

#include "TelvoPaths.h"
#include "WxBenchMain.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/MessagePresenter.h"
#include "ui/CommentListPanel.h"

namespace {

// Its comment file is big-100k.xml beside it; the video itself is not needed.
const std::string kVideo = std::string(TELVO_BINARY_DIR) + "/media/big-100k.mp4";

// A window with the list shown beside nothing, shared by every benchmark.
class Stage : public CommentListOwner {
  public:
    bool Open() {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(500, 700));
        m_list = new CommentListPanel(m_frame, *this, CommentListPanel::kDefaultWidth);
        m_list->Show();
        m_frame->Show();
        for (int i = 0; i < 50; ++i) wxTheApp->Yield(true);
        return Load();
    }
    bool Load() {
        MessageRecorder messages;
        return m_engine.LoadComments(640, 360, kVideo, 1.0, messages) &&
               m_engine.Comments().Size() > 90000;
    }
    void Close() {
        if (m_frame) m_frame->Destroy();
        wxTheApp->Yield(true);
    }
    // Paints what changed and waits until the X server has drawn it.
    void ShowOnScreen() {
        m_list->RowList()->Update();
        gdk_display_sync(gdk_display_get_default());
    }

    std::optional<std::int64_t> PlayingTime() const override { return std::nullopt; }
    void SeekToComment(const Comment&) override {}

    CommentEngine m_engine;
    CommentListPanel* m_list = nullptr;

  private:
    wxFrame* m_frame = nullptr;
};

Stage* g_stage = nullptr;  // benchmark functions take no context of their own

void Load(benchmark::State& state) {
    g_stage->m_list->Clear();
    for (auto _ : state) {
        if (!g_stage->Load()) state.SkipWithError("big-100k.xml did not load");
    }
    state.counters["comments"] = static_cast<double>(g_stage->m_engine.Comments().Size());
}

void Fill(benchmark::State& state) {
    g_stage->m_list->SearchField()->ChangeValue(wxString());
    for (auto _ : state) {
        state.PauseTiming();
        g_stage->m_list->Clear();
        g_stage->ShowOnScreen();
        state.ResumeTiming();
        g_stage->m_list->ShowComments(g_stage->m_engine.Comments());
        g_stage->ShowOnScreen();
    }
    state.counters["rows"] = static_cast<double>(g_stage->m_list->Rows().Size());
}

void Search(benchmark::State& state) {
    g_stage->m_list->SearchField()->ChangeValue(wxString());
    g_stage->m_list->ShowComments(g_stage->m_engine.Comments());
    std::size_t kept = 0;
    for (auto _ : state) {
        // A new text in the field sends the event a keystroke sends.
        g_stage->m_list->SearchField()->SetValue("ww");
        g_stage->ShowOnScreen();
        kept = g_stage->m_list->Rows().Size();
        state.PauseTiming();
        g_stage->m_list->SearchField()->SetValue(wxString());
        g_stage->ShowOnScreen();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(kept);
}

}  // namespace

BENCHMARK(Load)->Name("CommentList/load")->Unit(benchmark::kMillisecond);
BENCHMARK(Fill)->Name("CommentList/fill")->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->Name("CommentList/search")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    InstallFontAliases();
    return RunOnSharedStage(argc, argv, "bench_ui_comment_list", g_stage,
                            "cannot load the comments of " + kVideo + " (run tools/make-demo.sh)");
}
