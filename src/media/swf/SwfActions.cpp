/*
 * Cuts action data into pieces the interpreter can step through. ParseClipActions copies each
 * handler's bytes into a buffer of its own, and ReadActionRecord walks such bytes by offset, each
 * record giving the start of the next.
 */
#include "media/swf/SwfActions.h"

SwfActionCode MakeActionCode(const std::uint8_t* data, std::size_t size) {
    return std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
}

bool ParseClipActions(SwfReader& r, int swfVersion, SwfClipActions& out) {
    const bool wide = swfVersion >= 6;
    r.U16();  // reserved
    out.allEvents = wide ? r.U32() : r.U16();
    while (!r.Failed()) {
        std::uint32_t events = wide ? r.U32() : r.U16();
        if (r.Failed()) return false;
        // A zero event word ends the list and is the only way to succeed.
        if (events == 0) return true;
        std::uint32_t size = r.U32();
        if (r.Failed() || size > r.Remaining()) return false;
        SwfReader body = r.Sub(size);
        SwfClipEventHandler handler;
        handler.events = events;
        // The key code counts towards size, so the actions start after it.
        if (events & SwfClipEvent::KeyPress) handler.keyCode = body.U8();
        if (body.Failed()) return false;
        handler.code = MakeActionCode(body.Current(), body.Remaining());
        out.handlers.push_back(std::move(handler));
    }
    return false;
}

bool ReadActionRecord(const std::vector<std::uint8_t>& code, std::size_t offset, std::size_t end,
                      SwfActionRecord& out) {
    end = end < code.size() ? end : code.size();
    if (offset >= end) return false;
    out.code = code[offset];
    if (out.code == 0) return false;
    if (out.code < 0x80) {
        out.payload = offset + 1;
        out.length = 0;
        out.next = offset + 1;
        return true;
    }
    if (end - offset < 3) return false;
    out.length = static_cast<std::size_t>(code[offset + 1] | (code[offset + 2] << 8));
    out.payload = offset + 3;
    // Subtracting avoids a wrapped sum. Bytes 96 05 00 at offset 10 give length 5, payload 13 and
    // next 18.
    if (out.length > end - out.payload) return false;
    out.next = out.payload + out.length;
    return true;
}
