#pragma once
// Fonts for comment text: the face alias set-up and the engine's font object (Pango, 96 dpi).

#include <pango/pango.h>

#include <string>

// The face every comment asks for; fontconfig maps it to IPAPGothic (see InstallFontAliases).
inline constexpr char kCommentFaceName[] = "ＭＳ Ｐゴシック";

// Point sizes become pixels at this resolution, as the GUI toolkit draws a font of that size.
inline constexpr double kCommentFontDpi = 96.0;

// The alias file (telvo-fonts.conf) next to the executable, in its share/telvo/fonts, or in the
// source tree's data/fonts; empty when none exists.
std::string FindFontAliasFile();

// Adds the alias rules to fontconfig's current configuration so that "ＭＳ Ｐゴシック" and
// "MS PGothic" resolve to IPAPGothic. Must run before Pango first resolves a font; the first
// call does the work, later calls return its result. Returns whether the rules were loaded.
bool InstallFontAliases();

// One face at one point size; made and owned by the engine's font cache and shared by
// reference, compared by identity. Sizes below 1 point become 1 point.
class CommentFont {
  public:
    explicit CommentFont(int pointSize, const std::string& face = kCommentFaceName);
    ~CommentFont();
    CommentFont(const CommentFont&) = delete;
    CommentFont& operator=(const CommentFont&) = delete;

    int PointSize() const { return m_pointSize; }
    const std::string& Face() const { return m_face; }
    const PangoFontDescription* Description() const { return m_description; }

  private:
    int m_pointSize;
    std::string m_face;
    PangoFontDescription* m_description;
};
