#pragma once
// The display list: placed characters by depth. A movie clip (sprite) instance carries its own
// state with it: its list, its frame, whether it plays, its script variables and event
// handlers; the state goes when the instance is removed. GUI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/swf/SwfMovie.h"
#include "media/swf/SwfScriptValue.h"

struct SwfDisplayObject {
    std::int32_t depth = 0;  // timeline depths 1..65535; script-made clips above kSwfDynamicDepth
    std::uint16_t characterId = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::uint16_t clipDepth = 0;  // > 0: masks the objects above it up to this depth
    bool visible = true;
    std::string name;  // instance name; unnamed clips get "instanceN" as scripts see them
    std::uint8_t blendMode = 0;
    bool cacheAsBitmap = false;
    std::shared_ptr<const std::vector<std::uint8_t>> filters;  // PlaceObject3 FILTERLIST bytes

    // Clip state (sprites; the main timeline is the stage's root object).
    std::uint32_t spriteFrame = 0;  // 0-based frame of the clip's own timeline
    bool playing = true;
    bool scripted = false;       // a script set its transform: the timeline no longer moves it
    bool dynamic = false;        // made by a script: kept when its parent's timeline goes back
    std::uint64_t bornTick = 0;  // tick it was placed on: it does not advance in that tick
    std::shared_ptr<const SwfClipActions> clipActions;
    SwfObjectPtr vars;  // script variables and handlers (onEnterFrame, ...); null until used
    // Buttons: the state drawn (SwfButtonRecord::Up/Over/Down) and whether the mouse is down on it.
    std::uint8_t buttonState = SwfButtonRecord::Up;
    bool buttonPressed = false;
    // Edit text bound to a variable: the text to show instead of the definition's.
    bool hasBoundText = false;
    std::string boundText;

    std::vector<SwfDisplayObject> children;  // sprite and button instances only; sorted by depth
};

using SwfDisplayList = std::vector<SwfDisplayObject>;  // sorted by depth

constexpr std::int32_t kSwfDynamicDepth = 0x4000;  // scripts' depth 0 lands here

// Counts objects on the list and every nested list.
std::size_t CountDisplayObjects(const SwfDisplayList& list);

// The object at `depth`, or null.
SwfDisplayObject* FindAtDepth(SwfDisplayList& list, std::int32_t depth);
// Inserts `object` keeping the list sorted; replaces what was at its depth.
SwfDisplayObject& InsertAtDepth(SwfDisplayList& list, SwfDisplayObject object);
