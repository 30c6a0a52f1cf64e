/*
 * Picks the interface catalogue from the locale variables by looking only at the start of the
 * deciding value.
 */
#include "platform/InterfaceLanguage.h"

#include <cstdlib>

std::string InterfaceCatalogueLanguage(const char* lcAll, const char* lcMessages,
                                       const char* lang) {
    const char* chosen = "";
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value != nullptr && *value != '\0') {
            chosen = value;
            break;
        }
    }
    const std::string locale = chosen;
    // "en" must be the whole language code, so "eng" gives the original texts. The size test comes
    // first to keep locale[2] inside the string.
    const bool english = locale.rfind("en", 0) == 0 && (locale.size() == 2 || locale[2] == '_' ||
                                                        locale[2] == '.' || locale[2] == '@');
    return english ? "en" : "";
}

std::string InterfaceCatalogueLanguage() {
    return InterfaceCatalogueLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                      std::getenv("LANG"));
}
