#include "media/swf/SwfKeys.h"

#include <cstring>

#include "media/swf/SwfActions.h"

const SwfKeyName kSwfKeyNames[18] = {
    {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},    {"SHIFT", 16}, {"CONTROL", 17},
    {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},    {"PGUP", 33},  {"PGDN", 34},
    {"END", 35},      {"HOME", 36},   {"LEFT", 37},     {"UP", 38},    {"RIGHT", 39},
    {"DOWN", 40},     {"INSERT", 45}, {"DELETEKEY", 46}};

namespace {

// Notes the zero-ended string at `at` (before `end`) and moves past it; false when it has no end.
bool NoteString(const std::vector<std::uint8_t>& code, std::size_t& at, std::size_t end,
                SwfKeyNaming& into) {
    const void* zero = std::memchr(&code[at], 0, end - at);
    if (!zero) return false;
    const char* s = reinterpret_cast<const char*>(&code[at]);
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(zero) - s);
    if (length == 3 && std::memcmp(s, "Key", 3) == 0) into.namesKeyObject = true;
    for (const SwfKeyName& key : kSwfKeyNames)
        if (std::strlen(key.name) == length && std::memcmp(s, key.name, length) == 0)
            into.constants.set(key.code);
    at += length + 1;
    return true;
}

}  // namespace

void NoteSwfKeyNames(const std::vector<std::uint8_t>& code, SwfKeyNaming& into) {
    // Function bodies follow their definitions as ordinary records, so one walk sees them too.
    SwfActionRecord record;
    for (std::size_t at = 0; ReadActionRecord(code, at, code.size(), record); at = record.next) {
        const std::size_t end = record.payload + record.length;
        std::size_t s = record.payload;
        if (record.code == 0x88) {  // ConstantPool: a count, then the strings
            for (s += 2; s < end && NoteString(code, s, end, into);) {
            }
        } else if (record.code == 0x96) {  // Push: typed items; only strings matter here
            static const std::size_t kItemSizes[] = {0, 4, 0, 0, 1, 1, 8, 4, 1, 2};
            while (s < end) {
                const std::uint8_t type = code[s++];
                if (type >= sizeof kItemSizes / sizeof kItemSizes[0]) break;
                if (type == 0) {
                    if (s >= end || !NoteString(code, s, end, into)) break;
                } else {
                    s += kItemSizes[type];
                }
            }
        }
    }
}
