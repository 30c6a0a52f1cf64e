#pragma once
// Comment texts, with their shadow, rendered once into premultiplied ARGB32 sprites and blitted
// on every drawing pass. A sprite is keyed by what it shows (text, font size, colour, shadow),
// not by the comment, so identical comments share one and a seek back finds them still there.
// Sprites not drawn lately are freed, least recently drawn first, once the cache holds more
// than its byte budget; those drawn in the current pass are always kept. A sprite not drawn for
// a number of passes, or for a while (a slow or starved player paints few passes), is freed even
// under the budget: after a size change the old sizes' sprites would otherwise stay until the
// budget pushed them out, so an hour of play would keep growing toward the budget instead of
// holding what the last half minute drew. The text's and the shadow's opacity are rendered into
// the sprite's premultiplied alpha, so the blend's one alpha multiply applies them and a pass
// costs the same at any opacity. GUI thread only; pixels are picture pixels.

#include <cairo.h>
#include <pango/pango.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "comments/Comment.h"
#include "comments/CommentColour.h"
#include "engine/CommentDrawing.h"
#include "engine/CommentSprite.h"

class CommentSpriteCache {
  public:
    // Sprites wider or taller than this are not made; such a text is drawn as text each pass.
    static constexpr int kMaxSpriteSide = 8192;
    // Room for several screens of large comments at 1080p.
    static constexpr std::size_t kDefaultByteBudget = std::size_t{48} << 20;
    // About half a minute at 60 pictures a second: a seek back a few steps still finds its
    // sprites.
    static constexpr std::uint32_t kDefaultIdlePasses = 1800;
    // The same half minute for a player that paints few pictures.
    static constexpr std::chrono::milliseconds kDefaultIdleTime{30000};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // clock (steady_clock::now when empty) times the passes.
    explicit CommentSpriteCache(std::size_t byteBudget = kDefaultByteBudget,
                                std::uint32_t idlePasses = kDefaultIdlePasses,
                                std::chrono::milliseconds idleTime = kDefaultIdleTime,
                                Clock clock = {});
    ~CommentSpriteCache();
    CommentSpriteCache(const CommentSpriteCache&) = delete;
    CommentSpriteCache& operator=(const CommentSpriteCache&) = delete;

    // Starts a drawing pass onto cr (null: nothing is drawn). Into a plain image surface the
    // sprites are blended directly, otherwise painted through Cairo.
    void BeginPass(cairo_t* cr);
    // Draws comment (its shadow in shadowColour first when shadow is on) with its text's top-left
    // corner at (x, row), from the sprite of its look, rendered when no sprite shows that look.
    void Draw(const Comment& comment, bool shadow, const CommentColour& shadowColour);
    // Hands the pixels back to Cairo, frees the sprites not drawn within the idle passes or the
    // idle time, then the least recently drawn ones while the cache is over its budget.
    void EndPass();
    // Frees every sprite.
    void Release();
    // The opacity of the text and of the shadow that sprites are rendered at; a change frees
    // every sprite, so each is rendered again once at the new opacity.
    void SetOpacity(const CommentOpacity& opacity);
    const CommentOpacity& Opacity() const { return m_opacity; }

    // Sprites held now.
    std::size_t Size() const { return m_sprites.size(); }
    // Different sprites drawn by the last pass.
    std::size_t DrawnLastPass() const { return m_drawnThisPass; }
    // Bytes the held sprites take.
    std::size_t Bytes() const { return m_bytes; }
    // Sprites rendered since construction.
    std::uint64_t RenderCount() const { return m_renderCount; }

  private:
    // One rendered look and what it was rendered from.
    struct Sprite {
        CommentSprite pixels;
        cairo_surface_t* surface = nullptr;  // made from pixels when a pass goes through Cairo
        bool drawAsText = false;             // too large for a sprite
        int left = 0;                        // sprite's top-left relative to the text's
        int top = 0;
        int pointSize = 0;
        CommentColour colour{};
        bool shadow = false;
        std::string text;
        std::size_t hash = 0;
        std::size_t bytes = 0;
        std::uint32_t lastPass = 0;
        std::chrono::steady_clock::time_point lastTime{};
    };
    using SpriteList = std::list<Sprite>;

    Sprite& Find(const Comment& comment, bool shadow, const CommentColour& shadowColour);
    void Render(Sprite& sprite, const Comment& comment, bool shadow,
                const CommentColour& shadowColour);
    void Evict(SpriteList::iterator sprite);
    static void FreeSurface(Sprite& sprite);
    PangoLayout* Layout();

    // Most recently drawn first; the index finds a look by its hash without a copy of the text.
    SpriteList m_sprites;
    std::unordered_multimap<std::size_t, SpriteList::iterator> m_index;
    std::size_t m_byteBudget;
    std::uint32_t m_idlePasses;
    std::chrono::milliseconds m_idleTime;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_passTime{};
    std::size_t m_bytes = 0;
    std::size_t m_drawnThisPass = 0;
    cairo_t* m_cairo = nullptr;  // of the current pass
    std::optional<SpriteTarget> m_target;
    // Lays texts out for rendering and for drawing the texts too large for a sprite.
    cairo_surface_t* m_layoutSurface = nullptr;
    cairo_t* m_layoutCairo = nullptr;
    PangoLayout* m_layout = nullptr;
    std::uint32_t m_pass = 0;
    std::uint64_t m_renderCount = 0;
    CommentOpacity m_opacity;
};
