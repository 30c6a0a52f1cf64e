/*
 * Translates a toolkit key into the three numbers a movie may ask for. Keys in the named table are
 * settled first and return at once, then function keys and numpad digits. For the rest, the key
 * code decides the code and the typed character decides the condition number, so both inputs
 * matter only for ordinary typing keys.
 */
#include "media/SwfKeyMap.h"

#include <wx/defs.h>

namespace {

struct NamedKey {
    int toolkit;
    std::uint8_t buttonKey;  // 0: no key condition names it
    std::uint8_t code;
    std::uint8_t ascii;
};

constexpr NamedKey kNamedKeys[] = {
    {WXK_LEFT, 1, 37, 0},
    {WXK_RIGHT, 2, 39, 0},
    {WXK_HOME, 3, 36, 0},
    {WXK_END, 4, 35, 0},
    {WXK_INSERT, 5, 45, 0},
    {WXK_DELETE, 6, 46, 127},
    {WXK_BACK, 8, 8, 8},
    {WXK_RETURN, 13, 13, 13},
    {WXK_NUMPAD_ENTER, 13, 13, 13},
    {WXK_UP, 14, 38, 0},
    {WXK_DOWN, 15, 40, 0},
    {WXK_PAGEUP, 16, 33, 0},
    {WXK_PAGEDOWN, 17, 34, 0},
    {WXK_TAB, 18, 9, 9},
    {WXK_ESCAPE, 19, 27, 27},
    {WXK_SHIFT, 0, 16, 0},
    {WXK_CONTROL, 0, 17, 0},
    {WXK_ALT, 0, 18, 0},
    {WXK_CAPITAL, 0, 20, 0},
    {WXK_NUMPAD_MULTIPLY, '*', 106, '*'},
    {WXK_NUMPAD_ADD, '+', 107, '+'},
    {WXK_NUMPAD_SUBTRACT, '-', 109, '-'},
    {WXK_NUMPAD_DECIMAL, '.', 110, '.'},
    {WXK_NUMPAD_DIVIDE, '/', 111, '/'},
};

// Punctuation keys: their codes are those of the US keyboard's keys that carry them.
constexpr struct {
    char character;
    std::uint8_t code;
} kPunctuation[] = {{';', 186}, {'=', 187}, {',', 188},  {'-', 189}, {'.', 190}, {'/', 191},
                    {'`', 192}, {'[', 219}, {'\\', 220}, {']', 221}, {'\'', 222}};

}  // namespace

SwfKey SwfKeyFromToolkit(int keyCode, int character, bool shift) {
    SwfKey key;
    // A match ignores the typed character and Shift, so Tab, Enter or Escape cannot be altered by
    // the printable range below.
    for (const NamedKey& named : kNamedKeys)
        if (named.toolkit == keyCode) {
            key.buttonKey = named.buttonKey;
            key.code = named.code;
            key.ascii = named.ascii;
            return key;
        }
    if (keyCode >= WXK_F1 && keyCode <= WXK_F12) {
        // F1 gives 112 and F12 gives 123; the other two fields keep their defaults, as no
        // character is typed.
        key.code = static_cast<std::uint8_t>(112 + keyCode - WXK_F1);
        return key;
    }
    if (keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) {
        // Numpad 5 gives code 101, while its condition number and character are both 53, the same
        // as '5'.
        key.code = static_cast<std::uint8_t>(96 + keyCode - WXK_NUMPAD0);
        key.buttonKey = static_cast<std::uint8_t>('0' + keyCode - WXK_NUMPAD0);
        key.ascii = key.buttonKey;
        return key;
    }
    // Key events name letters in upper case; the movie's conditions and Key.getAscii see the
    // character typed.
    const bool letter = keyCode >= 'A' && keyCode <= 'Z';
    if (letter) {
        key.code = static_cast<std::uint8_t>(keyCode);
        // Shift alone picks the case: key 'A' gives 97 without it and 65 with it, whatever Caps
        // Lock did to the character.
        key.ascii = static_cast<std::uint16_t>(shift ? keyCode : keyCode - 'A' + 'a');
    } else if ((keyCode >= '0' && keyCode <= '9') || keyCode == ' ') {
        key.code = static_cast<std::uint8_t>(keyCode);
    } else {
        // Matches the key's unshifted character; a key found nowhere keeps the default code.
        for (const auto& p : kPunctuation)
            if (p.character == keyCode) key.code = p.code;
    }
    // Only printable ASCII counts; any other character leaves the condition number at its default.
    if (character >= 32 && character < 127) {
        const bool upper = character >= 'A' && character <= 'Z';
        // With Caps Lock on and Shift up, a typed 'A' is lowered to 'a', in step with the letter
        // rule above.
        const int typed = upper && !shift ? character - 'A' + 'a' : character;
        key.buttonKey = static_cast<std::uint8_t>(typed);
        // Letters already have theirs from the key code. For Shift+1 typing '!', the code stays 49
        // while character and condition number become 33.
        if (!letter) key.ascii = static_cast<std::uint16_t>(typed);
    }
    return key;
}
