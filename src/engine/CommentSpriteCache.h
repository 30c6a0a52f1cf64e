#pragma once
// Each visible comment's text, with its shadow, rendered once into a premultiplied ARGB32 sprite
// and blitted on every drawing pass. Sprites of comments that a pass did not draw (ended,
// cleared, or beyond the limit) are freed when that pass ends. GUI thread only; pixels are
// picture pixels.

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "comments/Comment.h"
#include "comments/CommentColour.h"
#include "engine/CommentSprite.h"

// Fonts are compared by identity, so the fonts that comments point to must not be freed while
// the cache holds sprites made from them (the engine keeps its fonts for its whole life).
class CommentSpriteCache {
  public:
    // Sprites wider or taller than this are not made; such a text is drawn as text each pass.
    static constexpr int kMaxSpriteSide = 8192;

    CommentSpriteCache();
    ~CommentSpriteCache();
    CommentSpriteCache(const CommentSpriteCache&) = delete;
    CommentSpriteCache& operator=(const CommentSpriteCache&) = delete;

    // Starts a drawing pass onto cr (null: nothing is drawn); every sprite not drawn until
    // EndPass() is then freed. Into a plain image surface the sprites are blended directly,
    // otherwise painted through Cairo.
    void BeginPass(cairo_t* cr);
    // Draws comment (its shadow in shadowColour first when shadow is on) with its text's top-left
    // corner at (x, row), from its sprite. The sprite is rendered on first use and again
    // whenever the comment's font, colour, text or the shadow flag differ from what it shows.
    void Draw(const Comment& comment, bool shadow, const CommentColour& shadowColour);
    // Frees the sprites of comments not drawn since BeginPass() and hands the pixels back to
    // Cairo.
    void EndPass();
    // Frees every sprite.
    void Release();

    // Sprites held now.
    std::size_t Size() const { return m_sprites.size(); }
    // Sprites rendered since construction (first uses and re-renders).
    std::uint64_t RenderCount() const { return m_renderCount; }

  private:
    // One comment's rendered look and what it was rendered from.
    struct Sprite {
        CommentSprite pixels;
        cairo_surface_t* surface = nullptr;  // made from pixels when a pass goes through Cairo
        bool drawAsText = false;             // too large for a sprite
        int left = 0;                        // sprite's top-left relative to the text's
        int top = 0;
        const CommentFont* font = nullptr;
        CommentColour colour{};
        bool shadow = false;
        std::string text;
        std::uint32_t lastPass = 0;
    };

    void Render(Sprite& sprite, const Comment& comment, bool shadow,
                const CommentColour& shadowColour);
    static bool Shows(const Sprite& sprite, const Comment& comment, bool shadow);
    static void FreeSurface(Sprite& sprite);
    PangoLayout* Layout();

    std::unordered_map<const Comment*, Sprite> m_sprites;
    cairo_t* m_cairo = nullptr;  // of the current pass
    std::optional<SpriteTarget> m_target;
    // Lays texts out for rendering and for drawing the texts too large for a sprite.
    cairo_surface_t* m_layoutSurface = nullptr;
    cairo_t* m_layoutCairo = nullptr;
    PangoLayout* m_layout = nullptr;
    std::uint32_t m_pass = 0;
    std::uint64_t m_renderCount = 0;
};
