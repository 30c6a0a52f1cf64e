// One drawing pass over a 1920x1080 picture with 201 comments on screen (limit 200), shadow on,
// a Medium/Big/Small mix: every text drawn with Pango each pass (the baseline) against the cached
// sprites the player uses. The argument is the font scale in tenths: 10 lays comments out as for
// the video's own size, 20 as for a picture twice as large (1080p from a 540p video; full screen
// from 360p is 30). Run: <build>/bench/bench_draw

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstring>
#include <vector>

#include "VisibleComments.h"
#include "engine/CommentSpriteBlend.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

template <typename Pass>
void RunPasses(benchmark::State& state, Pass pass, const CommentChoices& choices = {}) {
    CommentEngine engine;
    engine.SetChoices(choices);
    LoadVisibleComments(engine, kWidth, kHeight, state.range(0) / 10.0);
    // The video frame, copied into the picture before each pass as the panel's frame copy does
    // (not timed), so the pass finds the picture in the caches as it would in the player.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture));
    const int stride = cairo_image_surface_get_stride(picture) / 4;
    cairo_t* cr = cairo_create(picture);
    std::int64_t step = 0;
    int drawn = 0;
    engine.PlaceVisibleComments(kVisibleFromMs, [&drawn](Comment&) { ++drawn; });
    engine.Rewind();
    for (auto _ : state) {
        state.PauseTiming();
        cairo_surface_flush(picture);
        for (int y = 0; y < kHeight; ++y) {
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride,
                        frame.data() + static_cast<std::ptrdiff_t>(y) * kWidth, kWidth * 4);
        }
        cairo_surface_mark_dirty(picture);
        state.ResumeTiming();
        pass(engine, kVisibleFromMs + step, cr);
        step = (step + 1) % kVisibleWindowMs;
    }
    state.counters["comments"] = drawn;
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
}

void BM_DrawPassText(benchmark::State& state) {
    RunPasses(state,
              [](CommentEngine& e, std::int64_t t, cairo_t* cr) { e.DrawCommentsAsText(t, cr); });
}
BENCHMARK(BM_DrawPassText)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(20)->Arg(30);

void BM_DrawPassSprites(benchmark::State& state) {
    RunPasses(state, [](CommentEngine& e, std::int64_t t, cairo_t* cr) { e.DrawComments(t, cr); });
}
BENCHMARK(BM_DrawPassSprites)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(20)->Arg(30);

// The same at 50 % comment and 30 % shadow opacity, which the sprites carry in their alpha: the
// ratio to BM_DrawPassSprites is what opacity costs a pass.
void BM_DrawPassSpritesAtOpacity(benchmark::State& state) {
    CommentChoices choices;
    choices.opacityPercent = 50;
    choices.shadowOpacityPercent = 30;
    RunPasses(
        state, [](CommentEngine& e, std::int64_t t, cairo_t* cr) { e.DrawComments(t, cr); },
        choices);
}
BENCHMARK(BM_DrawPassSpritesAtOpacity)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(20)->Arg(30);

// The same with the blend limited to 8 (AVX2), 4 (SSE2) or 1 pixels at a time (the second
// argument; a width the machine lacks is skipped): what each wider blend saves a pass.
void BM_DrawPassSpritesByBlendWidth(benchmark::State& state) {
    const int width = static_cast<int>(state.range(1));
    if (LimitBlendWidth(width) != width) {
        LimitBlendWidth(8);
        state.SkipWithError("this processor has no blend this wide");
        return;
    }
    RunPasses(state, [](CommentEngine& e, std::int64_t t, cairo_t* cr) { e.DrawComments(t, cr); });
    LimitBlendWidth(8);
}
BENCHMARK(BM_DrawPassSpritesByBlendWidth)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{10, 28}, {8, 4, 1}});

// The sprites painted by Cairo, as for a clipped target: what blending them ourselves saves.
void BM_DrawPassSpritesThroughCairo(benchmark::State& state) {
    RunPasses(state, [](CommentEngine& e, std::int64_t t, cairo_t* cr) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, kWidth - 1, kHeight);
        cairo_clip(cr);
        e.DrawComments(t, cr);
        cairo_restore(cr);
    });
}
BENCHMARK(BM_DrawPassSpritesThroughCairo)->Unit(benchmark::kMillisecond)->Arg(10)->Arg(20)->Arg(30);

}  // namespace

BENCHMARK_MAIN();
