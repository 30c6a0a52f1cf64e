/*
 * Passes the picture size and display choices on to the store, row layout and sprite cache.
 * Prepare must precede AddComment, which lays text out against the picture width set there.
 * Clearing, adding and new choices each bump m_generation, so a remembered pass no longer compares
 * equal.
 */
#include "engine/CommentEngine.h"

#include <algorithm>
#include <utility>

CommentEngine::CommentEngine() = default;

CommentEngine::~CommentEngine() = default;

void CommentEngine::Prepare(int width, int height, double scale) {
    m_store.SetScale(scale);
    m_rows.SetPicture(width, height);
    m_store.Counters() = VideoInfo{};
    // Also bumps the generation, as new comments may reuse the old ones' addresses.
    Clear();
}

Comment& CommentEngine::AddComment(Comment comment, CommentSize size, TextMeasurer& measurer) {
    ++m_generation;
    return m_store.Add(std::move(comment), size, m_rows.PictureWidth(), measurer);
}

void CommentEngine::SetChoices(const CommentChoices& choices) {
    m_choices = choices;
    ++m_generation;
    // A time beyond the settings' range (a caller's own choices) still paces every comment.
    m_store.SetDurationMs(std::clamp(choices.durationMs, 1000, kMaxCommentDurationMs));
    m_sprites.SetOpacity(
        CommentOpacity{choices.opacityPercent / 100.0, choices.shadowOpacityPercent / 100.0});
}

bool CommentEngine::NeedsReload(const CommentChoices& before, const CommentChoices& after) {
    // Opacity is left out because SetChoices hands it straight to the sprites; these values take
    // effect while loading.
    return before.maxScrollPerSecond != after.maxScrollPerSecond ||
           before.dropAtRandom != after.dropAtRandom || before.mergeRepeats != after.mergeRepeats ||
           before.durationMs != after.durationMs ||
           before.sizeFollowsPicture != after.sizeFollowsPicture ||
           before.sizePercent != after.sizePercent;
}

double CommentEngine::ChosenScale(int pictureHeight, double scale) const {
    // A 768-pixel picture gives 768 / 384 = 2.0, then 3.0 at 150 %; a height of 0 or less falls
    // back to scale.
    const double base = m_choices.sizeFollowsPicture && pictureHeight > 0
                            ? static_cast<double>(pictureHeight) / kReferencePictureHeight
                            : scale;
    // Exactly the given factor at 100 %, so the original sizes do not move by a rounding.
    return m_choices.sizePercent == 100 ? base : base * m_choices.sizePercent / 100.0;
}
