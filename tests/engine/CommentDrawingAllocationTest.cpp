// Steady-state passes allocate nothing: while the same comments stay on screen, a pass only
// places them and blits their sprites. Counted by wrapping the C library's allocator in this
// test program (not under AddressSanitizer, which owns the allocator itself).

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "CommentDrawingTestImages.h"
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

}  // namespace
