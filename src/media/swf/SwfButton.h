#pragma once
// Buttons: DefineButton / DefineButton2 character records per state, condition actions,
// DefineButtonCxform (one colour transform for every record) and DefineButtonSound (the sound
// each transition starts).

#include <cstdint>
#include <vector>

#include "media/swf/SwfActions.h"
#include "media/swf/SwfReader.h"
#include "media/swf/SwfSound.h"
#include "media/swf/SwfTypes.h"

struct SwfButtonRecord {
    enum State : std::uint8_t { Up = 0x1, Over = 0x2, Down = 0x4, HitTest = 0x8 };
    std::uint8_t states = 0;
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    std::uint8_t blendMode = 0;
};

// Condition bits as read little-endian from BUTTONCONDACTION.
namespace SwfButtonCondition {
constexpr std::uint16_t IdleToOverUp = 0x1, OverUpToIdle = 0x2, OverUpToOverDown = 0x4,
                        OverDownToOverUp = 0x8, OverDownToOutDown = 0x10, OutDownToOverDown = 0x20,
                        OutDownToIdle = 0x40, IdleToOverDown = 0x80, OverDownToIdle = 0x100;
inline std::uint8_t KeyCode(std::uint16_t conditions) {
    return static_cast<std::uint8_t>(conditions >> 9);
}
}  // namespace SwfButtonCondition

struct SwfButtonAction {
    std::uint16_t conditions = 0;
    SwfActionCode code;
};

struct SwfButton {
    std::vector<SwfButtonRecord> records;
    std::vector<SwfButtonAction> actions;
    bool trackAsMenu = false;
    std::uint16_t sounds[4] = {0, 0, 0, 0};  // over-up to idle, idle to over-up, press, release
    SwfSoundInfo soundInfo[4];
};

// version 1: DefineButton (no colour transforms; its actions run on release), 2: DefineButton2.
// The button id has been read. False when no record could be read.
bool ParseDefineButton(SwfReader& r, int version, SwfButton& out);
// DefineButtonCxform after the button id.
void ParseButtonCxform(SwfReader& r, SwfButton& button);
// DefineButtonSound after the button id.
void ParseButtonSound(SwfReader& r, SwfButton& button);
