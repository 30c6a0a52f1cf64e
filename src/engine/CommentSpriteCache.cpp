#include "engine/CommentSpriteCache.h"

#include <pango/pangocairo.h>

#include <algorithm>

#include "engine/CommentDrawing.h"
#include "platform/Fonts.h"
#include "platform/TextMeasurer.h"

namespace {

bool SameColour(const CommentColour& a, const CommentColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Anti-aliasing may reach a pixel beyond the ink rectangle Pango reports.
constexpr int kInkMargin = 1;

}  // namespace

CommentSpriteCache::CommentSpriteCache() = default;

CommentSpriteCache::~CommentSpriteCache() {
    Release();
    if (m_layout != nullptr) g_object_unref(m_layout);
    if (m_layoutCairo != nullptr) cairo_destroy(m_layoutCairo);
    if (m_layoutSurface != nullptr) cairo_surface_destroy(m_layoutSurface);
}

// Made on first use, so an engine that never draws never starts Pango.
PangoLayout* CommentSpriteCache::Layout() {
    if (m_layout == nullptr) {
        InstallFontAliases();
        m_layoutSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        m_layoutCairo = cairo_create(m_layoutSurface);
        m_layout = CreateCommentLayout(m_layoutCairo);
    }
    return m_layout;
}

void CommentSpriteCache::BeginPass(cairo_t* cr) {
    ++m_pass;
    m_cairo = cr;
    m_target = SpriteTarget::Of(cr);
}

void CommentSpriteCache::Draw(const Comment& comment, bool shadow,
                              const CommentColour& shadowColour) {
    if (comment.font == nullptr || m_cairo == nullptr) return;
    Sprite& sprite = m_sprites[&comment];
    sprite.lastPass = m_pass;
    // A sprite is keyed by the comment's address; checking its look as well means a comment
    // that shrank, changed colour, or took the address of a cleared one is never shown stale.
    if (sprite.font == nullptr || !Shows(sprite, comment, shadow)) {
        Render(sprite, comment, shadow, shadowColour);
    }
    if (sprite.drawAsText) {
        DrawCommentText(m_cairo, Layout(), comment, comment.x, comment.row, shadow, shadowColour);
        return;
    }
    if (sprite.pixels.Empty()) return;
    const int left = comment.x + sprite.left;
    const int top = comment.row + sprite.top;
    if (m_target) {
        sprite.pixels.Blit(*m_target, left, top);
        return;
    }
    if (sprite.surface == nullptr) sprite.surface = sprite.pixels.MakeSurface();
    cairo_set_source_surface(m_cairo, sprite.surface, left, top);
    cairo_paint(m_cairo);
}

bool CommentSpriteCache::Shows(const Sprite& sprite, const Comment& comment, bool shadow) {
    return sprite.font == comment.font && sprite.shadow == shadow &&
           SameColour(sprite.colour, CommentTextColour(comment)) && sprite.text == comment.text;
}

void CommentSpriteCache::FreeSurface(Sprite& sprite) {
    if (sprite.surface != nullptr) cairo_surface_destroy(sprite.surface);
    sprite.surface = nullptr;
}

void CommentSpriteCache::Render(Sprite& sprite, const Comment& comment, bool shadow,
                                const CommentColour& shadowColour) {
    ++m_renderCount;
    FreeSurface(sprite);
    sprite.pixels = CommentSprite();
    sprite.drawAsText = false;
    sprite.font = comment.font;
    sprite.colour = CommentTextColour(comment);
    sprite.shadow = shadow;
    sprite.text = comment.text;

    PangoLayout* layout = Layout();
    SetCommentLayoutText(layout, *comment.font, comment.text);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return;  // blank text: nothing to draw

    const int shadowReach = shadow ? 1 : 0;
    sprite.left = ink.x - kInkMargin;
    sprite.top = ink.y - kInkMargin;
    const long width = static_cast<long>(ink.width) + 2 * kInkMargin + shadowReach;
    const long height = static_cast<long>(ink.height) + 2 * kInkMargin + shadowReach;
    if (width > kMaxSpriteSide || height > kMaxSpriteSide) {
        sprite.drawAsText = true;
        return;
    }
    cairo_surface_t* image = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        sprite.drawAsText = true;
        return;
    }
    cairo_t* cr = cairo_create(image);
    DrawCommentText(cr, layout, comment, -sprite.left, -sprite.top, shadow, shadowColour);
    cairo_destroy(cr);
    sprite.pixels = CommentSprite(image);
    cairo_surface_destroy(image);
}

void CommentSpriteCache::EndPass() {
    if (m_target && m_cairo != nullptr) {
        // Written behind Cairo's back: tell it, so nothing it may hold of the picture is stale.
        cairo_surface_mark_dirty(cairo_get_group_target(m_cairo));
    }
    m_cairo = nullptr;
    m_target.reset();
    for (auto it = m_sprites.begin(); it != m_sprites.end();) {
        if (it->second.lastPass == m_pass) {
            ++it;
            continue;
        }
        FreeSurface(it->second);
        it = m_sprites.erase(it);
    }
}

void CommentSpriteCache::Release() {
    for (auto& entry : m_sprites) FreeSurface(entry.second);
    m_sprites.clear();
}
