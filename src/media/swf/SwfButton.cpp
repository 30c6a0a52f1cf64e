/*
 * Decodes the button tags into a SwfButton: placed records first, then action blocks, with colour
 * and sound tags applied to the result afterwards. ParseDefineButton has to run before
 * ParseButtonCxform, which only rewrites records already in the button. Damage late in a tag keeps
 * what was read before it, so one good record is enough for a usable button.
 */
#include "media/swf/SwfButton.h"

#include "media/swf/SwfLimits.h"

namespace {

// Skips a filter list in a button record; false when its size cannot be known.
bool SkipButtonFilters(SwfReader& r) {
    // Bytes behind the id byte, indexed by filter id; -1 and -2 mark the two layouts whose length
    // depends on counts in the data.
    static const int kFixedSizes[] = {23, 9, 15, 27, -1, -2, 80, -1};
    unsigned count = r.U8();
    for (unsigned i = 0; i < count && !r.Failed(); ++i) {
        unsigned id = r.U8();
        if (id > 7) return false;
        int size = kFixedSizes[id];
        if (size == -1) {
            unsigned colors = r.U8();
            // Four colour bytes and one ratio byte per entry, then 19 fixed bytes: 2 colours skip
            // 29.
            r.Skip(colors * 5u + 19);
        } else if (size == -2) {
            unsigned w = r.U8(), h = r.U8();
            // Four bytes per matrix cell: a 3 by 3 matrix skips 8 + 36 + 5 = 49.
            r.Skip(8 + 4u * w * h + 5);
        } else {
            r.Skip(static_cast<std::size_t>(size));
        }
    }
    return !r.Failed();
}

bool ParseRecords(SwfReader& r, int version, SwfButton& out) {
    while (!r.Failed() && r.Remaining() > 0) {
        std::uint8_t flags = r.U8();
        if (flags == 0) return true;
        SwfButtonRecord rec;
        rec.states = flags & 0x0F;
        rec.characterId = r.U16();
        rec.depth = r.U16();
        rec.matrix = r.Matrix();
        if (version >= 2) rec.colorTransform = r.ColorTransform(true);
        // The blend mode byte lies behind the filters, so they must be stepped over exactly.
        if (version >= 2 && (flags & 0x10) && !SkipButtonFilters(r)) return false;
        if (version >= 2 && (flags & 0x20)) rec.blendMode = r.U8();
        if (r.Failed()) return false;
        // Records past the cap are still read, which leaves the reader at the actions.
        if (out.records.size() < kSwfMaxButtonRecords) out.records.push_back(rec);
    }
    return false;
}

}  // namespace

bool ParseDefineButton(SwfReader& r, int version, SwfButton& out) {
    std::size_t actionOffset = 0;
    std::size_t start = r.Position();
    if (version >= 2) {
        out.trackAsMenu = r.U8() & 1;
        actionOffset = r.U16();
    }
    bool recordsOk = ParseRecords(r, version, out);
    if (out.records.empty()) return false;
    // After a broken list the reader's position means nothing, so no actions are looked for.
    if (!recordsOk) return true;
    if (version == 1) {
        SwfButtonAction action;
        action.conditions = SwfButtonCondition::OverDownToOverUp;
        action.code = MakeActionCode(r.Current(), r.Remaining());
        out.actions.push_back(std::move(action));
        return true;
    }
    if (actionOffset == 0) return true;
    // The offset counts from its own field, 3 bytes into the tag after the id.
    std::size_t actionsAt = start + 1 + actionOffset;
    if (actionsAt < r.Position()) return true;
    r.Skip(actionsAt - r.Position());
    while (!r.Failed() && r.Remaining() >= 4) {
        std::size_t size = r.U16();
        std::uint16_t conditions = r.U16();
        // The size includes its own 4-byte head, so 10 means 6 bytes of code; 0 marks the last
        // block, which takes the rest.
        std::size_t codeSize = size == 0 ? r.Remaining() : size >= 4 ? size - 4 : 0;
        if (r.Failed() || codeSize > r.Remaining()) break;
        SwfButtonAction action;
        action.conditions = conditions;
        action.code = MakeActionCode(r.Current(), codeSize);
        r.Skip(codeSize);
        if (out.actions.size() < kSwfMaxButtonRecords) out.actions.push_back(std::move(action));
        if (size == 0) break;
    }
    return true;
}

void ParseButtonCxform(SwfReader& r, SwfButton& button) {
    SwfColorTransform cx = r.ColorTransform(false);
    if (r.Failed()) return;
    for (auto& rec : button.records) rec.colorTransform = cx;
}

void ParseButtonSound(SwfReader& r, SwfButton& button) {
    for (int i = 0; i < 4; ++i) {
        std::uint16_t id = r.U16();
        if (r.Failed()) return;
        button.sounds[i] = id;
        // Id 0 has no sound info behind it.
        if (id == 0) continue;
        if (!ParseSoundInfo(r, button.soundInfo[i])) {
            button.sounds[i] = 0;
            return;
        }
    }
}
