/*
 * Answers each Measure call from a table keyed by the exact text, or with the fallback size when
 * the text has no entry, and logs the font's point size.
 */
#pragma once
// A measurer that reports chosen sizes, for layout tests whose outcome hangs on exact pixels.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextMeasurer.h"

class FixedSizeMeasurer : public TextMeasurer {
  public:
    explicit FixedSizeMeasurer(TextExtent fallback = {100, 20}) : m_fallback(fallback) {}

    void Set(const std::string& text, TextExtent extent) { m_sizes[text] = extent; }

    bool Open() override { return true; }
    void Close() override {}
    TextExtent Measure(const CommentFont& font, std::string_view text) override {
        measuredPointSizes.push_back(font.PointSize());
        auto found = m_sizes.find(text);
        return found != m_sizes.end() ? found->second : m_fallback;
    }

    std::vector<int> measuredPointSizes;

  private:
    TextExtent m_fallback;
    // The transparent comparator lets find() take a string_view without building a std::string.
    std::map<std::string, TextExtent, std::less<>> m_sizes;
};
