/*
 * Checks that comment text gets the intended Japanese font through alias rules. The rules are
 * installed, Pango is asked which family it loads for a face name, and text measured under the
 * aliased names is compared with the same text in the real font. DejaVu Sans serves as the
 * contrast, so the results depend on the fonts installed on the machine.
 */
#include "platform/Fonts.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/TextMeasurer.h"

namespace {

TEST(Fonts, AliasFileIsFoundAndLoaded) {
    EXPECT_FALSE(FindFontAliasFile().empty());
    EXPECT_TRUE(InstallFontAliases());
    // Later calls report the first result and do not load the rules again.
    EXPECT_TRUE(InstallFontAliases());
}

// The family Pango actually picks for a face at 24 points.
std::string ResolvedFamily(const std::string& face) {
    // Installed here so that the lookup does not depend on another test having run first.
    InstallFontAliases();
    // Nothing is drawn; the single pixel only provides the cairo context Pango needs.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_cairo_create_context(cr);
    CommentFont font(24, face);
    PangoFont* loaded = pango_context_load_font(context, font.Description());
    std::string family;
    if (loaded != nullptr) {
        PangoFontDescription* described = pango_font_describe(loaded);
        // Copied into the string before the description, which owns the returned text, is freed.
        family = pango_font_description_get_family(described);
        pango_font_description_free(described);
        g_object_unref(loaded);
    }
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return family;
}

TEST(Fonts, CommentFaceNamesResolveToTheIpaProportionalGothic) {
    EXPECT_EQ(ResolvedFamily(kCommentFaceName), "IPAPGothic");
    EXPECT_EQ(ResolvedFamily("MS PGothic"), "IPAPGothic");
    EXPECT_NE(ResolvedFamily("DejaVu Sans"), "IPAPGothic");
}

TEST(Fonts, JapaneseTextMeasuresWithTheIpaMetricsNotAFallbacks) {
    TextMeasurer measurer(TextMeasurer::Cache::Off);
    ASSERT_TRUE(measurer.Open());
    const std::string text = "こんにちは";
    const TextExtent aliased = measurer.Measure(CommentFont(24), text);
    const TextExtent latinName = measurer.Measure(CommentFont(24, "MS PGothic"), text);
    const TextExtent ipa = measurer.Measure(CommentFont(24, "IPAPGothic"), text);
    const TextExtent fallback = measurer.Measure(CommentFont(24, "DejaVu Sans"), text);
    // Without this, equal zero sizes would satisfy the comparisons below.
    EXPECT_GT(ipa.width, 0);
    EXPECT_EQ(aliased, ipa);
    EXPECT_EQ(latinName, ipa);
    EXPECT_FALSE(fallback == ipa) << "fallback " << fallback.width << "x" << fallback.height
                                  << " ipa " << ipa.width << "x" << ipa.height;
}

TEST(Fonts, SizesBelowOnePointBecomeOnePoint) {
    for (int size : {0, -3}) {
        CommentFont font(size);
        EXPECT_EQ(font.PointSize(), 1);
        // Pango stores sizes in units of PANGO_SCALE to the point, so this is exactly one point.
        EXPECT_EQ(pango_font_description_get_size(font.Description()), PANGO_SCALE);
    }
}

}  // namespace
