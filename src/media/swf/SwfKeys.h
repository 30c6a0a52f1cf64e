#pragma once
// Keys as a movie sees them: the code Key.getCode reports (the keyboard's virtual key codes, 37
// for the left arrow, 65 for A), the character Key.getAscii reports, and the number button and
// clip key conditions name a key by. The names scripts read from the Key object (Key.LEFT, ...)
// and what a movie's action bytes say about the keys it uses.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

// Key codes run 0..255.
using SwfKeySet = std::bitset<256>;

struct SwfKey {
    // As key conditions name keys (printable characters as themselves; 1 left, 2 right, 3 home,
    // 4 end, 5 insert, 6 delete, 8 backspace, 13 enter, 14 up, 15 down, 16 page up, 17 page
    // down, 18 tab, 19 escape); 0: no condition can name it (Shift, F1, ...).
    std::uint8_t buttonKey = 0;
    std::uint8_t code = 0;    // Key.getCode; 0: not a key a movie can see
    std::uint16_t ascii = 0;  // Key.getAscii: the character typed, 0 for none
};

struct SwfKeyName {
    const char* name;
    std::uint8_t code;
};
// Key.BACKSPACE ... Key.UP.
extern const SwfKeyName kSwfKeyNames[18];

// What one run of action bytes names: the Key object, and the codes of the Key constants among
// its pushed and pooled strings (a movie naming both takes those keys from the player).
struct SwfKeyNaming {
    bool namesKeyObject = false;
    SwfKeySet constants;
};
void NoteSwfKeyNames(const std::vector<std::uint8_t>& code, SwfKeyNaming& into);
