// Steady-state passes allocate nothing: while the same comments stay on screen, a pass only
// places them and blits their sprites. Counted by wrapping the C library's allocator in this
// test program (not under AddressSanitizer, which owns the allocator itself).

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CommentDrawingTestImages.h"
#include "engine/FrameComposer.h"
#include "engine/PictureSource.h"
#include "media/FramePainter.h"
#include "platform/Fonts.h"

#if defined(__SANITIZE_ADDRESS__)
#define TELVO_COUNTS_ALLOCATIONS 0
#else
#define TELVO_COUNTS_ALLOCATIONS 1
#endif

#if TELVO_COUNTS_ALLOCATIONS
namespace {
std::atomic<long> allocationCount{0};
}

// Every allocation of the process, C and C++ alike, passes through these.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    *result = __libc_memalign(alignment, size);
    return *result != nullptr || size == 0 ? 0 : 12;  // ENOMEM
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void free(void* block) {
    __libc_free(block);
}
}
#endif

namespace {

#if TELVO_COUNTS_ALLOCATIONS
void ExpectSteadyPassesAllocateNothing(const CommentChoices& choices) {
    ASSERT_TRUE(InstallFontAliases());
    // Scrolling, Top and Bottom comments of every size, all on screen from 1000 to 3000 ms.
    std::vector<SceneComment> scene;
    const CommentPosition positions[] = {CommentPosition::Scroll, CommentPosition::Top,
                                         CommentPosition::Bottom};
    const CommentSize sizes[] = {CommentSize::Medium, CommentSize::Big, CommentSize::Small};
    for (int i = 0; i < 60; ++i) {
        scene.push_back({i * 10, "コメント" + std::to_string(i), CommentColourId::White,
                         positions[i % 3], sizes[(i / 3) % 3]});
    }
    CommentEngine engine;
    engine.SetChoices(choices);
    LoadScene(engine, 640, 360, 1.0, scene);
    Surface picture = MakeSurface(640, 360);
    cairo_t* cr = cairo_create(picture.get());

    const long beforeFirst = allocationCount.load();
    engine.DrawComments(1000, cr);
    // The counter sees the first pass making its sprites, so silence later means something.
    EXPECT_GT(allocationCount.load() - beforeFirst, 60);
    EXPECT_EQ(engine.Sprites().Size(), 60u);

    for (std::int64_t t = 1016; t < 1100; t += 16) engine.DrawComments(t, cr);
    const long before = allocationCount.load();
    for (std::int64_t t = 1100; t < 2600; t += 16) engine.DrawComments(t, cr);
    EXPECT_EQ(allocationCount.load() - before, 0);
    EXPECT_EQ(engine.Sprites().RenderCount(), 60u);
    cairo_destroy(cr);
}
#endif

TEST(DrawingAllocationTest, PassesOverTheSameCommentsAllocateNothing) {
#if !TELVO_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    ExpectSteadyPassesAllocateNothing(CommentChoices{});
#endif
}

// The opacity is in the sprites, so a pass at any opacity allocates nothing either.
TEST(DrawingAllocationTest, PassesAtAnOpacityAllocateNothing) {
#if !TELVO_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    CommentChoices choices;
    choices.opacityPercent = 55;
    choices.shadowOpacityPercent = 20;
    ExpectSteadyPassesAllocateNothing(choices);
#endif
}

// A whole paint as the panel makes it: the composer asks the source for its frame number, places
// the comments, and paints frame and comments only when one of them changed. Playing a 30 fps
// video on a 60 Hz clock (a new frame every other paint, comments moving) composes every paint;
// paused (same time, same frame) every paint shows the last picture again. Cairo's own drawing
// of the scaled video frame makes a few small blocks per paint (its saved state, the pixman
// image wrapping the frame), counted apart: everything else allocates nothing, and a paint that
// shows the last picture again allocates nothing at all.
TEST(DrawingAllocationTest, PaintsThroughTheComposerAllocateNothing) {
#if !TELVO_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    ASSERT_TRUE(InstallFontAliases());
    struct NumberedSource : PictureSource {
        int DrawFrame(cairo_t* cr) override {
            ++paints;
            const long before = allocationCount.load();
            const int painted = painter.Paint(cr);
            inCairoFramePaint += allocationCount.load() - before;
            return painted;
        }
        void SetDrawSize(int width, int height) override { painter.SetDrawSize(width, height); }
        std::uint64_t UpdatePicture() override { return painter.Serial(); }
        FramePainter painter;
        int paints = 0;
        long inCairoFramePaint = 0;
    } source;
    std::vector<SceneComment> scene;
    const CommentPosition positions[] = {CommentPosition::Scroll, CommentPosition::Top,
                                         CommentPosition::Bottom};
    for (int i = 0; i < 30; ++i)
        scene.push_back({i * 10, "コメント" + std::to_string(i), CommentColourId::White,
                         positions[i % 3], CommentSize::Medium});
    CommentEngine engine;
    LoadScene(engine, 640, 360, 1.0, scene);
    source.SetDrawSize(640, 360);
    // A half-size frame, scaled up as a small video's is.
    std::vector<std::uint8_t> frame(320 * 180 * 4, 0x80);
    FrameComposer composer;
    std::int64_t t = 1000;
    const std::function<std::int64_t()> now = [&t] { return t; };
    auto paint = [&](bool newFrame) {
        if (newFrame) {
            frame[0] = static_cast<std::uint8_t>(t);
            source.painter.Store(frame.data(), 320, 180, 320 * 4);
        }
        composer.Compose(640, 360, &source, engine, now);
    };
    for (int i = 0; i < 10; ++i, t += 16) paint(i % 2 == 0);  // sprites, surfaces and pools made

    const long before = allocationCount.load();
    const long inCairoBefore = source.inCairoFramePaint;
    const int paintsBefore = source.paints;
    for (int i = 0; i < 90; ++i, t += 16) paint(i % 2 == 0);
    EXPECT_EQ(source.paints - paintsBefore, 90);  // the scrolling comments moved every paint
    EXPECT_EQ(allocationCount.load() - before - (source.inCairoFramePaint - inCairoBefore), 0);

    t -= 16;  // paused on the last picture
    const long pausedBefore = allocationCount.load();
    const long reusedBefore = composer.PicturesReused();
    for (int i = 0; i < 30; ++i) {
        engine.Rewind();  // as a pause does
        paint(false);
    }
    EXPECT_EQ(composer.PicturesReused() - reusedBefore, 30);
    EXPECT_EQ(allocationCount.load() - pausedBefore, 0);
#endif
}

}  // namespace
