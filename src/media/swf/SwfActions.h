#pragma once
// Action-bearing parts of the movie: frame scripts (DoAction, DoInitAction), clip event handlers
// of PlaceObject2/3 and button condition actions. The bytes are kept as they are (bounded by
// their tag) and run by SwfInterpreter; jumps and functions address them by offset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/swf/SwfReader.h"

// One run of action records, shared by every function defined inside it.
using SwfActionCode = std::shared_ptr<const std::vector<std::uint8_t>>;

SwfActionCode MakeActionCode(const std::uint8_t* data, std::size_t size);

// Clip event bits as the file stores them (32-bit from SWF 6, the low 16 bits before).
namespace SwfClipEvent {
constexpr std::uint32_t Load = 0x1, EnterFrame = 0x2, Unload = 0x4, MouseMove = 0x8,
                        MouseDown = 0x10, MouseUp = 0x20, KeyDown = 0x40, KeyUp = 0x80,
                        Data = 0x100, Initialize = 0x200, Press = 0x400, Release = 0x800,
                        ReleaseOutside = 0x1000, RollOver = 0x2000, RollOut = 0x4000,
                        DragOver = 0x8000, DragOut = 0x10000, KeyPress = 0x20000,
                        Construct = 0x40000;
}

struct SwfClipEventHandler {
    std::uint32_t events = 0;
    std::uint8_t keyCode = 0;  // with KeyPress
    SwfActionCode code;
};

struct SwfClipActions {
    std::uint32_t allEvents = 0;
    std::vector<SwfClipEventHandler> handlers;
};

// CLIPACTIONS of PlaceObject2/3, after the optional fields. False when damaged; handlers read
// before the damage are kept.
bool ParseClipActions(SwfReader& r, int swfVersion, SwfClipActions& out);

// An action record as the interpreter walks it: code, and for codes >= 0x80 its payload.
struct SwfActionRecord {
    std::uint8_t code = 0;
    std::size_t payload = 0;  // offset of the payload in the code bytes
    std::size_t length = 0;   // payload length
    std::size_t next = 0;     // offset of the following record
};

// Reads the record at `offset` within [0, end). False at the end, at ActionEnd (code 0), or when
// the record's declared length runs past `end`.
bool ReadActionRecord(const std::vector<std::uint8_t>& code, std::size_t offset, std::size_t end,
                      SwfActionRecord& out);
