/*
 * Folds text by compatibility composition and then case folding, with a shortcut for ASCII input
 * that makes no GLib call.
 */
#include "comments/NgTextFold.h"

#include <glib.h>

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Most comments are plain ASCII, whose compatibility form is itself: lower-casing is all.
std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

std::string FoldNgText(std::string_view utf8) {
    if (IsAscii(utf8)) return FoldAscii(utf8);
    gchar* composed =
        g_utf8_normalize(utf8.data(), static_cast<gssize>(utf8.size()), G_NORMALIZE_NFKC);
    // g_utf8_normalize gives null when the input is not valid UTF-8; the text then goes back as it
    // came, its case included.
    if (!composed) return std::string(utf8);
    gchar* folded = g_utf8_casefold(composed, -1);
    g_free(composed);
    std::string result(folded);
    g_free(folded);
    return result;
}
