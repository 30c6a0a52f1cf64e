// The per-frame drawing pass of the comment engine, and how one comment's text is drawn.

#include "engine/CommentDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "engine/CommentEngine.h"
#include "platform/TextMeasurer.h"

namespace {

void SetSource(cairo_t* cr, const CommentColour& colour, double opacity) {
    if (opacity >= 1.0) {
        cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
    } else {
        cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                              opacity);
    }
}

}  // namespace

const CommentColour& CommentTextColour(const Comment& comment) {
    static constexpr CommentColour kDefault = kCommentColourTable[0];
    return comment.colour != nullptr ? *comment.colour : kDefault;
}

void DrawCommentText(cairo_t* cr, PangoLayout* layout, const Comment& comment, double x, double y,
                     bool shadow, const CommentColour& shadowColour,
                     const CommentOpacity& opacity) {
    if (comment.font == nullptr) return;
    SetCommentLayoutText(layout, *comment.font, comment.text);
    if (shadow) {
        SetSource(cr, shadowColour, opacity.shadow);
        cairo_move_to(cr, x + 1, y + 1);
        pango_cairo_show_layout(cr, layout);
    }
    SetSource(cr, CommentTextColour(comment), opacity.text);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

bool CommentEngine::PlaceVisibleComments(std::int64_t t,
                                         const std::function<void(Comment&)>& visit) {
    CommentList& comments = m_store.Comments();
    if (m_limit == 0 || comments.Empty()) return false;
    // Counted after each comment, so a pass shows limit + 1 comments at most.
    std::int64_t remaining = m_limit;
    m_lastPassTime = t;
    ClearRows();
    const CommentList::Iterator begin = comments.begin();
    const std::size_t count = comments.Size();
    for (std::size_t i = m_store.CursorIndex(); i < count; ++i) {
        Comment& comment = begin[static_cast<std::ptrdiff_t>(i)].second;
        // Signed comparisons; the list is ordered by start, so nothing later is visible.
        if (t < comment.startMs) break;
        // Every comment lasts as long, so whatever starts before an ended one has ended too.
        if (comment.endMs < t) m_store.SetCursorIndex(i);
        if (comment.startMs < t && t < comment.endMs) {
            PlaceComment(comment, t);
            if (visit) visit(comment);
            if (--remaining < 0) break;
        }
    }
    return true;
}

const Comment* CommentEngine::CommentDrawnAt(int x, int y) const {
    const CommentList& comments = m_store.Comments();
    if (m_limit == 0 || comments.Empty()) return nullptr;
    // The last pass again, without placing: the same comments within the same limit.
    const std::int64_t t = m_lastPassTime;
    std::int64_t remaining = m_limit;
    const Comment* found = nullptr;
    const CommentList::ConstIterator begin = comments.begin();
    for (std::size_t i = m_store.CursorIndex(); i < comments.Size(); ++i) {
        const Comment& comment = begin[static_cast<std::ptrdiff_t>(i)].second;
        if (t < comment.startMs) break;
        if (!(comment.startMs < t && t < comment.endMs)) continue;
        const bool inside = comment.row >= 0 && x >= comment.x && x < comment.x + comment.width &&
                            y >= comment.row && y < comment.row + comment.height;
        if (inside) found = &comment;
        if (--remaining < 0) break;
    }
    return found;
}

void CommentEngine::DrawComments(std::int64_t t, cairo_t* cr) {
    PlaceComments(t);
    DrawPlacedComments(cr);
}

bool CommentEngine::PlaceComments(std::int64_t t) {
    // Room for the most a pass places (limit + 1), made once: a pass itself allocates nothing.
    const std::size_t most = static_cast<std::size_t>(std::max(m_limit, 0)) + 1;
    if (m_placing.capacity() < most) m_placing.reserve(most);
    if (m_placed.capacity() < most) m_placed.reserve(most);
    m_placing.clear();
    std::vector<PlacedComment>* placing = &m_placing;
    // One captured pointer keeps the callable inside std::function: no allocation per pass.
    PlaceVisibleComments(t, [placing](Comment& c) {
        placing->push_back(
            {&c, c.x, c.row, c.width, c.height, c.font, c.colour, c.text.data(), c.text.size()});
    });
    const PassLook look{m_generation, m_shadow, m_sprites.Opacity()};
    const bool same = look == m_placedLook && m_placing == m_placed;
    m_placed.swap(m_placing);
    m_placedLook = look;
    return same;
}

void CommentEngine::DrawPlacedComments(cairo_t* cr) {
    m_sprites.BeginPass(cr);
    const CommentColour& shadowColour = ShadowColour();
    for (const PlacedComment& placed : m_placed)
        m_sprites.Draw(*placed.comment, m_shadow, shadowColour);
    m_sprites.EndPass();
}

void CommentEngine::DrawCommentsAsText(std::int64_t t, cairo_t* cr) {
    if (cr == nullptr) {
        PlaceVisibleComments(t, nullptr);
        return;
    }
    PangoLayout* layout = CreateCommentLayout(cr);
    // As a device context's DrawText: each call lays its text out and draws it, so a comment
    // with a shadow is laid out twice.
    const auto drawText = [cr, layout](const Comment& comment, const CommentColour& colour,
                                       double opacity, double x, double y) {
        SetCommentLayoutText(layout, *comment.font, comment.text);
        SetSource(cr, colour, opacity);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
    };
    const bool shadow = m_shadow;
    const CommentColour& shadowColour = ShadowColour();
    const CommentOpacity opacity = m_sprites.Opacity();
    PlaceVisibleComments(t, [&](Comment& comment) {
        if (comment.font == nullptr) return;
        if (shadow) {
            drawText(comment, shadowColour, opacity.shadow, comment.x + 1.0, comment.row + 1.0);
        }
        drawText(comment, CommentTextColour(comment), opacity.text, comment.x, comment.row);
    });
    g_object_unref(layout);
}
