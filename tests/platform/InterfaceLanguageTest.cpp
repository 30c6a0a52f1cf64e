/*
 * Checks how the three locale settings, in their order of rank, decide whether the interface uses
 * the English catalogue ("en") or the original texts ("").
 */
#include "platform/InterfaceLanguage.h"

#include <gtest/gtest.h>

namespace {

// A null pointer stands for a variable that is not set.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
};

// Only the exact code en counts, either alone or followed by _, . or @, so en@quot matches while
// eo and enx do not.
TEST(InterfaceLanguage, EnglishLocalesGetTheEnglishCatalogueAndEveryOtherTheOriginals) {
    const LocaleCase cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en"},
        {nullptr, nullptr, "en_GB", "en"},
        {nullptr, nullptr, "en", "en"},
        {nullptr, nullptr, "en@quot", "en"},
        {nullptr, nullptr, "en.UTF-8", "en"},
        {nullptr, nullptr, "ja_JP.UTF-8", ""},
        {nullptr, nullptr, "C", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, "eo", ""},   // not "en"
        {nullptr, nullptr, "enx", ""},  // not a locale of English
        {nullptr, nullptr, "", ""},
        {nullptr, nullptr, nullptr, ""},
        // LC_ALL outranks LC_MESSAGES, which outranks LANG; an empty one counts as unset.
        {"C", nullptr, "en_US.UTF-8", ""},
        {"en_US.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", "en"},
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", "en"},
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", ""},
        {"", "", "en_US.UTF-8", "en"},
    };
    for (const LocaleCase& c : cases) {
        // A null setting is printed as a dash, since streaming a null char pointer is undefined.
        EXPECT_EQ(InterfaceCatalogueLanguage(c.lcAll, c.lcMessages, c.lang), c.language)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
