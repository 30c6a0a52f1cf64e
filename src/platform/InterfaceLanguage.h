#pragma once
// Which language the interface speaks. Its texts are written in Japanese, which the Japanese and
// C locales (and every language without a catalogue) show; English locales get the English
// catalogue. Plain C++, any thread.

#include <string>

// The catalogue to use for the locale variables as POSIX ranks them (LC_ALL, then LC_MESSAGES,
// then LANG; the first one set and not empty decides; null means unset): "en" for an English
// locale ("en", "en_GB.UTF-8", "en_US@x"), else "" for the original texts.
std::string InterfaceCatalogueLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The same for this process's environment.
std::string InterfaceCatalogueLanguage();
