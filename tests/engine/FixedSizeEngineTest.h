#pragma once
// An engine with a 512 x 384 picture at scale 1 whose comments all measure 100 x 20 pixels, for
// tests of which comments a pass visits and where it puts them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FixedSizeMeasurer.h"
#include "engine/CommentEngine.h"

class FixedSizeEngineTest : public testing::Test {
  protected:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;

    void SetUp() override {
        engine.Prepare(kWidth, kHeight, 1.0);
        engine.AllocateRows();
    }

    // A white medium comment lasting the default duration from startMs.
    Comment& AddSized(std::int32_t startMs, const std::string& text, CommentPosition position,
                      const std::string& userId = std::string()) {
        FixedSizeMeasurer measurer({100, 20});
        Comment comment;
        comment.startMs = startMs;
        comment.endMs = startMs + kCommentDurationMs;
        comment.position = position;
        comment.text = text;
        comment.userId = userId;
        comment.colour = &engine.Colour(CommentColourId::White);
        return engine.AddComment(comment, CommentSize::Medium, measurer);
    }

    // The texts the pass at t visits, in order.
    std::vector<std::string> Visit(std::int64_t t) {
        std::vector<std::string> visited;
        engine.PlaceVisibleComments(t, [&](Comment& c) { visited.emplace_back(c.text); });
        return visited;
    }

    CommentEngine engine;
};
