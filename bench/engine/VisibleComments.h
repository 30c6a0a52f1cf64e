#pragma once
// The drawing benches' load: 201 comments (the limit set to 200) that are all on a width x height
// picture from kVisibleFromMs to kVisibleFromMs + kVisibleWindowMs, a Medium/Big/Small mix with
// the shadow on. `scale` lays them out as for a picture that many times the video's height.

#include "CommentStream.h"
#include "comments/CommentColour.h"
#include "engine/CommentEngine.h"
#include "platform/Fonts.h"
#include "platform/TextMeasurer.h"

inline constexpr int kVisibleComments = 201;
// They start between 2011 and 4990 ms and show for 3 s.
inline constexpr std::int64_t kVisibleFromMs = 5000;
inline constexpr std::int64_t kVisibleWindowMs = 10;

inline void LoadVisibleComments(CommentEngine& engine, int width, int height, double scale) {
    InstallFontAliases();
    const std::vector<StreamedComment> stream = MakeCommentStream(kVisibleComments, 1000);
    engine.Prepare(width, height, scale);
    engine.AllocateRows();
    engine.SetLimit(200);
    engine.SetShadow(true);
    TextMeasurer measurer;
    for (int i = 0; i < kVisibleComments; ++i) {
        Comment comment = stream[i].comment;
        comment.startMs = 2011 + i * (4990 - 2011) / (kVisibleComments - 1);
        comment.endMs = comment.startMs + kCommentDurationMs;
        comment.colour = &engine.Colour(InterpretMail(comment.mail).colour);
        engine.AddComment(std::move(comment), stream[i].size, measurer);
    }
    engine.Rewind();
}
