#pragma once
// The parsed movie: header fields, the dictionary of characters by id, and the main timeline
// (and each sprite's) as frames of display-list commands. Parsed once; drawing and seeking never
// go back to the file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "media/swf/SwfActions.h"
#include "media/swf/SwfBitmap.h"
#include "media/swf/SwfButton.h"
#include "media/swf/SwfKeys.h"
#include "media/swf/SwfShape.h"
#include "media/swf/SwfSound.h"
#include "media/swf/SwfText.h"
#include "media/swf/SwfTypes.h"
#include "media/swf/SwfVideo.h"

// One PlaceObject 1/2/3 or RemoveObject 1/2.
struct SwfDisplayCommand {
    enum class Kind { Place, Remove };
    Kind kind = Kind::Place;
    std::uint16_t depth = 0;
    bool move = false;  // modify what is at `depth` instead of placing anew
    bool hasCharacter = false, hasMatrix = false, hasColorTransform = false;
    bool hasRatio = false, hasClipDepth = false, hasName = false, hasVisible = false;
    std::uint16_t characterId = 0;
    SwfMatrix matrix;
    SwfColorTransform colorTransform;
    std::uint16_t ratio = 0;
    std::uint16_t clipDepth = 0;
    bool visible = true;
    std::string name;
    std::uint8_t blendMode = 0;  // PlaceObject3: 0 or 1 normal, 2 layer, 3 multiply, ...
    bool hasBlendMode = false, hasFilters = false, cacheAsBitmap = false;
    std::shared_ptr<const std::vector<std::uint8_t>> filters;  // PlaceObject3 FILTERLIST bytes
    std::shared_ptr<const SwfClipActions> clipActions;         // PlaceObject2/3 event handlers
};

struct SwfFrame {
    std::vector<SwfDisplayCommand> commands;
    std::string label;
    std::vector<SwfActionCode> actions;  // DoAction tags, in file order
    // DoInitAction: runs once, before the frame's own actions, the first time the frame is entered.
    std::vector<std::pair<std::uint16_t, SwfActionCode>> initActions;
    std::vector<SwfSoundStart> sounds;  // StartSound/StartSound2, in file order
};

// DefineSceneAndFrameLabelData: scene starts on the main timeline.
struct SwfScene {
    std::uint32_t firstFrame = 0;
    std::string name;
};

struct SwfTimeline {
    std::vector<SwfFrame> frames;  // as many as ShowFrame tags
    std::uint32_t frameCount = 0;  // what the timeline plays: declared, or counted when 0
};

struct SwfSprite {
    SwfTimeline timeline;
    SwfStreamSound streamSound;  // blocks by the sprite's own frames; played while it plays
};

using SwfCharacter = std::variant<SwfShape, SwfMorphShape, SwfBitmapSource, SwfSprite, SwfFont,
                                  SwfText, SwfEditText, SwfButton, SwfVideoStream>;

struct SwfMovie {
    std::uint8_t version = 0;
    SwfRect stage;  // twips
    std::uint16_t frameRate88 = 0;
    std::uint16_t declaredFrameCount = 0;
    SwfRgba background{255, 255, 255, 255};
    std::vector<std::uint8_t> jpegTables;
    // An id may be defined again later in the movie (some writers put each video frame into the
    // same bitmap id); each definition counts from the main-timeline frame it appears in.
    struct Definition {
        std::uint32_t frame = 0;
        std::shared_ptr<const SwfCharacter> character;
    };
    std::map<std::uint16_t, std::vector<Definition>> dictionary;
    SwfTimeline timeline;
    std::map<std::string, std::uint16_t> exports;   // ExportAssets: linkage name -> character id
    std::map<std::uint16_t, SwfRect> scalingGrids;  // DefineScalingGrid: sprite id -> its grid
    std::vector<SwfScene> scenes;                   // empty: one scene
    bool hasScripts = false;                        // any frame, clip event or button actions
    bool usesAs3 = false;                           // DoABC seen: its scripts are not run
    bool hasBoundText = false;                      // an edit text field names a variable
    SwfStreamSound streamSound;                     // the main timeline's; clips' are their own
    std::map<std::uint16_t, SwfEventSound> sounds;  // DefineSound by id
    // Keys that button or clip key conditions name (as SwfKey::buttonKey); [0] unused.
    std::uint8_t wantedKeys[128] = {};
    // The Key object and Key constants the scripts name (their keys go to the movie first).
    SwfKeyNaming keyNaming;

    // The definition of `id` in force on main-timeline frame `frame`; null when none.
    const SwfCharacter* Find(std::uint16_t id, std::uint32_t frame = UINT32_MAX) const;
    double FrameRate() const { return frameRate88 / 256.0; }
    // Frame of `label` on `timeline`; false when there is none. Labels compare case-insensitively.
    static bool FindLabel(const SwfTimeline& timeline, const std::string& label,
                          std::uint32_t& frame);
};

enum class SwfParseStatus { Ok, NotAMovie, Damaged };

// Parses a whole file image. Damaged tags are skipped; a file cut short keeps the frames read
// up to the cut. Damaged: no usable header. NotAMovie: no known signature.
SwfParseStatus ParseSwfMovie(const std::uint8_t* data, std::size_t size, SwfMovie& out);
