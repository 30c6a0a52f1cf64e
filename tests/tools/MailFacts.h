/*
 * Sorts a mail string into one size, one colour entry and one position by searching for command
 * words anywhere in it. Words may contain one another, so the order of the tests decides the
 * outcome, and each function has a default when nothing matches.
 */
#pragma once
// Test oracle: what the player makes of a mail string (case-sensitive substring tests in the
// player's documented order), to check that generated files reach every outcome.

#include <string>

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline std::string SizeOf(const std::string& mail) {
    // A mail holding both words counts as big.
    if (Contains(mail, "big")) return "big";
    if (Contains(mail, "small")) return "small";
    return "medium";
}

inline std::string ColourEntryOf(const std::string& mail) {
    static const std::pair<const char*, const char*> kOrder[] = {
        {"truered", "truered"},
        {"red2", "truered"},
        {"red", "red"},
        {"pink", "pink"},
        {"passionorange", "passionorange"},
        {"orange2", "passionorange"},
        {"orange", "orange"},
        {"madyellow", "madyellow"},
        {"yellow2", "madyellow"},
        {"yellow", "yellow"},
        {"elementalgreen", "elementalgreen"},
        {"green2", "elementalgreen"},
        {"green", "green"},
        {"cyan", "cyan"},
        {"marineblue", "marineblue"},
        {"blue2", "marineblue"},
        {"blue", "blue"},
        {"purple2", "nobleviolet"},
        {"purple", "purple"},
        {"black", "black"},
        {"niconicowhite", "niconicowhite"},
        {"white2", "niconicowhite"},
        {"nobleviolet", "nobleviolet"},
    };
    // The first match wins, so longer words stand before the words they contain: "red2" must be
    // met before "red", or it would give "red" instead of "truered".
    for (const auto& [command, entry] : kOrder) {
        if (Contains(mail, command)) return entry;
    }
    return "white";
}

// "ue" counts anywhere except inside "blue" or "truered".
inline std::string PositionOf(const std::string& mail) {
    std::string rest = mail;
    for (const std::string hides : {"truered", "blue"}) {
        for (auto at = rest.find(hides); at != std::string::npos; at = rest.find(hides)) {
            // A bar is left in place of the word so its neighbours cannot join: "ubluee" becomes
            // "u|e", where plain removal would leave a false "ue".
            rest.replace(at, hides.size(), "|");
        }
    }
    // "ue" beats "shita" when both are present, while "blue shita" becomes "| shita" and gives
    // bottom.
    if (Contains(rest, "ue")) return "top";
    if (Contains(mail, "shita")) return "bottom";
    return "scroll";
}
