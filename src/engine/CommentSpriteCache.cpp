/*
 * Draws comments from sprites kept in a list, most recently drawn first, with a hash index into
 * it. A pass is BeginPass, any number of Draw calls, then EndPass. Draw gets its sprite from Find,
 * which renders it on a miss, and blends it straight into the image when m_target is set or paints
 * it through Cairo otherwise. Draw stamps each sprite with the pass and its time, and EndPass
 * frees from the back of the list by those stamps and by m_bytes. The list, the index and m_bytes
 * describe the same sprites and must change together.
 */
#include "engine/CommentSpriteCache.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

#include "engine/CommentDrawing.h"
#include "platform/Fonts.h"
#include "platform/TextMeasurer.h"

namespace {

bool SameColour(const CommentColour& a, const CommentColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Anti-aliasing may reach a pixel beyond the ink rectangle Pango reports.
constexpr int kInkMargin = 1;

// What the list node, the index entry and the sprite record take besides the pixels.
constexpr std::size_t kSpriteOverhead = 160;

std::size_t LookHash(std::string_view text, int pointSize, const CommentColour& colour,
                     bool shadow) {
    std::size_t hash = std::hash<std::string_view>{}(text);
    // With channels up to 255, shadow takes bit 0, blue bits 1 to 8, green 9 to 16 and red 17 to
    // 24, and the size starts at bit 26, so the fields do not overlap.
    const std::size_t look = static_cast<std::size_t>(pointSize) << 26 ^
                             static_cast<std::size_t>(colour.red) << 17 ^
                             static_cast<std::size_t>(colour.green) << 9 ^
                             static_cast<std::size_t>(colour.blue) << 1 ^ (shadow ? 1u : 0u);
    return hash ^ (look + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2));
}

}  // namespace

CommentSpriteCache::CommentSpriteCache(std::size_t byteBudget, std::uint32_t idlePasses,
                                       std::chrono::milliseconds idleTime, Clock clock)
    : m_byteBudget(byteBudget),
      m_idlePasses(idlePasses),
      m_idleTime(idleTime),
      m_clock(clock ? std::move(clock) : Clock(std::chrono::steady_clock::now)) {}

CommentSpriteCache::~CommentSpriteCache() {
    Release();
    // Reverse of the order in Layout(); all three are null if it never ran.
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
    // One reading serves the whole pass, so its sprites share one time and EndPass measures
    // idleness from it.
    m_passTime = m_clock();
    m_drawnThisPass = 0;
    m_cairo = cr;
    // Also empty for a null cr.
    m_target = SpriteTarget::Of(cr);
}

CommentSpriteCache::Sprite& CommentSpriteCache::Find(const Comment& comment, bool shadow,
                                                     const CommentColour& shadowColour) {
    const int pointSize = comment.font->PointSize();
    const CommentColour& colour = CommentTextColour(comment);
    const std::size_t hash = LookHash(comment.text, pointSize, colour, shadow);
    const auto [first, last] = m_index.equal_range(hash);
    // Different looks may share a hash, so a match needs the look itself compared.
    for (auto at = first; at != last; ++at) {
        Sprite& sprite = *at->second;
        if (sprite.pointSize == pointSize && sprite.shadow == shadow &&
            SameColour(sprite.colour, colour) && sprite.text == comment.text) {
            // Most recently drawn first: the budget frees from the back.
            m_sprites.splice(m_sprites.begin(), m_sprites, at->second);
            return sprite;
        }
    }
    m_sprites.emplace_front();
    Sprite& sprite = m_sprites.front();
    sprite.hash = hash;
    // List iterators survive moves within the list and the erasing of other nodes, so this entry
    // holds until the sprite itself is erased.
    m_index.emplace(hash, m_sprites.begin());
    Render(sprite, comment, shadow, shadowColour);
    return sprite;
}

void CommentSpriteCache::Draw(const Comment& comment, bool shadow,
                              const CommentColour& shadowColour) {
    if (comment.font == nullptr || m_cairo == nullptr) return;
    Sprite& sprite = Find(comment, shadow, shadowColour);
    // Tested before lastPass is overwritten, so three identical comments count as one sprite.
    if (sprite.lastPass != m_pass) ++m_drawnThisPass;
    // Stamped ahead of the early returns below, so blank and oversized looks stay cached too and
    // are not measured again each pass.
    sprite.lastPass = m_pass;
    sprite.lastTime = m_passTime;
    if (sprite.drawAsText) {
        DrawCommentText(m_cairo, Layout(), comment, comment.x, comment.row, shadow, shadowColour,
                        m_opacity);
        return;
    }
    if (sprite.pixels.Empty()) return;
    const int left = comment.x + sprite.left;
    const int top = comment.row + sprite.top;
    if (m_target) {
        sprite.pixels.Blit(*m_target, left, top);
        return;
    }
    // Built at the first pass that needs it, then kept until the sprite is freed.
    if (sprite.surface == nullptr) sprite.surface = sprite.pixels.MakeSurface();
    cairo_set_source_surface(m_cairo, sprite.surface, left, top);
    cairo_paint(m_cairo);
}

void CommentSpriteCache::FreeSurface(Sprite& sprite) {
    if (sprite.surface != nullptr) cairo_surface_destroy(sprite.surface);
    sprite.surface = nullptr;
}

void CommentSpriteCache::Render(Sprite& sprite, const Comment& comment, bool shadow,
                                const CommentColour& shadowColour) {
    ++m_renderCount;
    sprite.pointSize = comment.font->PointSize();
    sprite.colour = CommentTextColour(comment);
    sprite.shadow = shadow;
    sprite.text = comment.text;
    sprite.bytes = kSpriteOverhead + sprite.text.capacity();
    // Counted before the early returns, so a look without pixels still weighs on the budget. Pixel
    // bytes are added at the end to both totals, which lets Evict subtract exactly what was added.
    m_bytes += sprite.bytes;

    PangoLayout* layout = Layout();
    SetCommentLayoutText(layout, *comment.font, comment.text);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return;  // blank text: nothing to draw

    const int shadowReach = shadow ? 1 : 0;
    sprite.left = ink.x - kInkMargin;
    sprite.top = ink.y - kInkMargin;
    // The margin lies on both sides, the shadow's extra pixel only right and below, so left and
    // top ignore it. Ink of 100 by 20 with a shadow makes an image of 103 by 23.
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
        // Remembered like an oversized text, so the image is not tried again while this entry
        // lives.
        sprite.drawAsText = true;
        return;
    }
    cairo_t* cr = cairo_create(image);
    // Ink at x 3 gives left 2, so the text is drawn at -2 and its ink starts at column 1, just
    // inside the margin. Draw adds left back.
    DrawCommentText(cr, layout, comment, -sprite.left, -sprite.top, shadow, shadowColour,
                    m_opacity);
    cairo_destroy(cr);
    // The constructor copies the pixels out, so the image can be destroyed right after.
    sprite.pixels = CommentSprite(image);
    cairo_surface_destroy(image);
    m_bytes += sprite.pixels.Bytes();
    sprite.bytes += sprite.pixels.Bytes();
}

void CommentSpriteCache::Evict(SpriteList::iterator sprite) {
    // Looks with equal hashes share this range, so the entry is matched by iterator. It must go
    // before the node, whose hash and iterator are read here.
    const auto [first, last] = m_index.equal_range(sprite->hash);
    for (auto at = first; at != last; ++at) {
        if (at->second == sprite) {
            m_index.erase(at);
            break;
        }
    }
    m_bytes -= sprite->bytes;
    FreeSurface(*sprite);
    m_sprites.erase(sprite);
}

void CommentSpriteCache::EndPass() {
    if (m_target && m_cairo != nullptr) {
        // Written behind Cairo's back: tell it, so nothing it may hold of the picture is stale.
        cairo_surface_mark_dirty(cairo_get_group_target(m_cairo));
    }
    // Makes Draw do nothing until the next BeginPass.
    m_cairo = nullptr;
    m_target.reset();
    // The list runs from the most recently drawn, so this pass's sprites are never reached.
    while (!m_sprites.empty() && (m_pass - m_sprites.back().lastPass > m_idlePasses ||
                                  m_passTime - m_sprites.back().lastTime > m_idleTime)) {
        // The back has the oldest pass, so the loop can stop at the first sprite still recent. The
        // unsigned difference survives the counter's wrap: 5 - 4294967290 is 11.
        Evict(std::prev(m_sprites.end()));
    }
    // Stops at this pass's sprites even when still over budget, so a pass that needs more than the
    // budget keeps it all.
    while (m_bytes > m_byteBudget && !m_sprites.empty() && m_sprites.back().lastPass != m_pass) {
        Evict(std::prev(m_sprites.end()));
    }
}

void CommentSpriteCache::SetOpacity(const CommentOpacity& opacity) {
    // Without this, setting the same opacity again would throw away every sprite.
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    Release();
}

void CommentSpriteCache::Release() {
    // Sprite does not destroy its surface itself, so this must come before the list is cleared.
    for (Sprite& sprite : m_sprites) FreeSurface(sprite);
    m_sprites.clear();
    m_index.clear();
    m_bytes = 0;
}
