/*
 * Turns the bytes of an SWF file into a SwfMovie and answers lookups by character id and frame
 * label. ParseSwfMovie unpacks the container, reads the header and lets a MovieParser walk the
 * tags. Commands, scripts and sounds gather in a pending frame until ShowFrame closes it, while
 * definitions go into a table by id, stamped with the main timeline's current frame. Sprites are
 * read by the same parser calling itself, so its budgets and definitions span all timelines. At
 * the end the definitions move into the movie's dictionary, where SwfMovie::Find picks the one in
 * force at a given frame.
 */
#include "media/swf/SwfMovie.h"

#include <algorithm>

#include "media/swf/SwfContainer.h"
#include "media/swf/SwfLimits.h"
#include "media/swf/SwfReader.h"

namespace {

// The values are the format's own tag numbers, so they are fixed; the order of the entries means
// nothing.
enum TagCode : std::uint16_t {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kPlaceObject = 4,
    kRemoveObject = 5,
    kDefineBits = 6,
    kJpegTables = 8,
    kSetBackgroundColor = 9,
    kDefineFont = 10,
    kDefineText = 11,
    kDefineFontInfo = 13,
    kDefineBitsLossless = 20,
    kDefineBitsJpeg2 = 21,
    kDefineShape2 = 22,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kDefineShape3 = 32,
    kDefineText2 = 33,
    kDefineBitsJpeg3 = 35,
    kDefineBitsLossless2 = 36,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kFrameLabel = 43,
    kDefineMorphShape = 46,
    kDefineFont2 = 48,
    kDefineFontInfo2 = 62,
    kPlaceObject3 = 70,
    kDefineFont3 = 75,
    kDefineShape4 = 83,
    kDefineMorphShape2 = 84,
    kDefineBitsJpeg4 = 90,
    kDefineButton = 7,
    kDoAction = 12,
    kDefineButtonSound = 17,
    kDefineButtonCxform = 23,
    kDefineButton2 = 34,
    kExportAssets = 56,
    kDoInitAction = 59,
    kDoAbcOld = 72,
    kDoAbc = 82,
    kDefineSceneAndFrameLabelData = 86,
    kDefineScalingGrid = 78,
    kDefineVideoStream = 60,
    kVideoFrame = 61,
    kSoundStreamHead = 18,
    kSoundStreamBlock = 19,
    kSoundStreamHead2 = 45,
    kDefineSound = 14,
    kStartSound = 15,
    kStartSound2 = 89,
    kSymbolClass = 76,
};

// Skips a filter list; false when a filter id is unknown (its size is then unknown too).
bool SkipFilters(SwfReader& r) {
    // The filters have no common length field, so each size must be known here to reach the next
    // one. The Failed() test in the loop ends a large count early once the data has run out.
    unsigned count = r.U8();
    for (unsigned i = 0; i < count && !r.Failed(); ++i) {
        switch (r.U8()) {
            case 0:
                r.Skip(23);
                break;  // drop shadow
            case 1:
                r.Skip(9);
                break;  // blur
            case 2:
                r.Skip(15);
                break;  // glow
            case 3:
                r.Skip(27);
                break;  // bevel
            case 4:     // gradient glow
            case 7: {   // gradient bevel
                unsigned colors = r.U8();
                // Each colour takes five bytes, four of RGBA and one of ratio, beside 19 fixed
                // bytes: two colours skip 2 * 5 + 19 = 29.
                r.Skip(colors * 5u + 19);
                break;
            }
            case 5: {  // convolution
                unsigned w = r.U8(), h = r.U8();
                // The matrix holds w * h four-byte floats between 8 and 5 fixed bytes: a 3 by 3
                // kernel skips 8 + 36 + 5 = 49 after its two size bytes.
                r.Skip(8 + 4u * w * h + 5);
                break;
            }
            case 6:
                r.Skip(80);
                break;  // colour matrix
            default:
                return false;
        }
    }
    return !r.Failed();
}

// Holds the state of one parse. ParseTags and ParseSprite call each other on the same object, so
// the budgets, the definitions and the main frame number carry through nested sprites, while
// m_streamSound follows the timeline being read.
class MovieParser {
  public:
    explicit MovieParser(SwfMovie& movie) : m_movie(movie) {}

    // Reads tags into `timeline` until End or the data runs out.
    void ParseTags(SwfReader& r, SwfTimeline& timeline, int nesting) {
        // Local to the call, so a sprite met halfway through a frame fills its own frames and
        // leaves the outer pending one alone.
        SwfFrame pending;
        while (r.Remaining() >= 2) {
            std::uint16_t head = r.U16();
            // The upper ten bits are the code and the lower six the length: 0x0243 is code 9 with
            // 3 bytes, a background colour. A length of 0x3F means that the real one follows in 32
            // bits.
            std::uint16_t code = head >> 6;
            std::size_t length = head & 0x3F;
            if (length == 0x3F) length = r.U32();
            if (r.Failed()) break;
            // A length past the end is a file cut short: take what is there.
            SwfReader body = r.Sub(std::min(length, r.Remaining()));
            if (code == kEnd) break;
            if (code == kShowFrame) {
                // A refused frame ends this timeline, because going on would pile later frames'
                // commands into the same pending one.
                if (!EndFrame(timeline, pending)) break;
                continue;
            }
            ParseTag(code, body, timeline, pending, nesting);
        }
        // What follows the last ShowFrame is dropped, unless the timeline has no frame yet; then
        // it becomes the only one. A label or sounds alone do not count as content.
        bool hasContent =
            !pending.commands.empty() || !pending.actions.empty() || !pending.initActions.empty();
        if (hasContent && timeline.frames.empty()) EndFrame(timeline, pending);
    }

    // One version of a character, valid from main timeline frame `frame` until the next version of
    // the same id.
    struct Definition {
        std::uint32_t frame;
        std::shared_ptr<SwfCharacter> character;
    };
    // Versions by character id. The main frame number only grows, so each list is in rising frame
    // order, which the binary search in SwfMovie::Find needs. Define creates each entry with a
    // version in it, so back() is valid on any entry found.
    std::map<std::uint16_t, std::vector<Definition>> characters;

  private:
    // Closes the pending frame and clears it for the next. Returns false, leaving both untouched,
    // when the movie's frame budget is spent or this timeline already has 65535 frames.
    bool EndFrame(SwfTimeline& timeline, SwfFrame& pending) {
        if (m_framesLeft == 0 || timeline.frames.size() >= 0xFFFF) return false;
        --m_framesLeft;
        // Only the main timeline moves this counter; frames inside a sprite all belong to the main
        // frame in which the sprite is defined.
        if (&timeline == &m_movie.timeline) ++m_mainFrame;
        timeline.frames.push_back(std::move(pending));
        // A moved-from frame has no guaranteed contents, so it is reset; otherwise old commands or
        // a label could show up in the next frame.
        pending = SwfFrame{};
        return true;
    }

    // Records a character under the current main frame. A second definition in the same frame
    // replaces the first; one in a later frame is added, so frames before it keep the old
    // character. Id 5 defined in frames 0 and 3 has two versions.
    template <typename T>
    void Define(std::uint16_t id, T&& value) {
        auto& versions = characters[id];
        auto character = std::make_shared<SwfCharacter>(std::forward<T>(value));
        if (!versions.empty() && versions.back().frame == m_mainFrame)
            versions.back().character = std::move(character);
        else
            versions.push_back({m_mainFrame, std::move(character)});
    }

    void ParseTag(std::uint16_t code, SwfReader& r, SwfTimeline& timeline, SwfFrame& frame,
                  int nesting) {
        switch (code) {
            case kSetBackgroundColor: {
                // Movies set it again in later frames or clips and expect the first to stay.
                SwfRgba color = r.Rgb();
                // The flag is set only after a good read, so a cut-short colour leaves room for a
                // later one.
                if (r.Failed() || m_backgroundSet) break;
                m_movie.background = color;
                m_backgroundSet = true;
                break;
            }
            case kFrameLabel:
                frame.label = r.String();
                break;
            case kPlaceObject:
            case kPlaceObject2:
            case kPlaceObject3:
            case kRemoveObject:
            case kRemoveObject2:
                ParseDisplayCommand(code, r, frame);
                break;
            case kDefineShape:
            case kDefineShape2:
            case kDefineShape3:
            case kDefineShape4: {
                int version = code == kDefineShape    ? 1
                              : code == kDefineShape2 ? 2
                              : code == kDefineShape3 ? 3
                                                      : 4;
                std::uint16_t id = r.U16();
                SwfShape shape;
                // The edge budget is shared by shapes, morphs, fonts and texts. When parsing fails
                // nothing is defined, and an older version of the id stays in force.
                if (ParseDefineShape(r, version, m_edges, shape)) Define(id, std::move(shape));
                break;
            }
            case kDefineMorphShape:
            case kDefineMorphShape2: {
                std::uint16_t id = r.U16();
                SwfMorphShape morph;
                if (ParseDefineMorphShape(r, code == kDefineMorphShape ? 1 : 2, m_edges, morph))
                    Define(id, std::move(morph));
                break;
            }
            case kJpegTables:
                m_movie.jpegTables.assign(r.Current(), r.Current() + r.Remaining());
                break;
            case kDefineBits:
            case kDefineBitsJpeg2:
            case kDefineBitsJpeg3:
            case kDefineBitsJpeg4:
                ParseJpeg(code, r);
                break;
            case kDefineBitsLossless:
            case kDefineBitsLossless2:
                ParseLossless(code, r);
                break;
            case kDefineSprite:
                ParseSprite(r, nesting);
                break;
            case kDefineFont:
            case kDefineFont2:
            case kDefineFont3: {
                std::uint16_t id = r.U16();
                SwfFont font;
                int version = code == kDefineFont ? 1 : code == kDefineFont2 ? 2 : 3;
                if (ParseDefineFont(r, version, m_edges, font)) Define(id, std::move(font));
                break;
            }
            case kDefineFontInfo:
            case kDefineFontInfo2: {
                auto it = characters.find(r.U16());
                if (it == characters.end()) break;
                // Font info amends the newest version of a font defined earlier, in place and
                // without adding a version. Parsing works on a copy, so a failure halfway leaves
                // the font as it was.
                if (auto* font = std::get_if<SwfFont>(it->second.back().character.get())) {
                    SwfFont updated = *font;
                    if (ParseDefineFontInfo(r, code == kDefineFontInfo ? 1 : 2, updated))
                        *font = std::move(updated);
                }
                break;
            }
            case kDefineText:
            case kDefineText2: {
                std::uint16_t id = r.U16();
                SwfText text;
                if (ParseDefineText(r, code == kDefineText ? 1 : 2, m_edges, text))
                    Define(id, std::move(text));
                break;
            }
            case kDefineEditText: {
                std::uint16_t id = r.U16();
                SwfEditText edit;
                if (!ParseDefineEditText(r, edit)) break;
                if (!edit.variable.empty()) m_movie.hasBoundText = true;
                Define(id, std::move(edit));
                break;
            }
            case kDoAction:
                // DoAction and DoInitAction draw on one budget for the whole movie; once it is
                // spent, further tags are ignored.
                if (m_actionsLeft == 0) break;
                --m_actionsLeft;
                m_movie.hasScripts = true;
                frame.actions.push_back(MakeActionCode(r.Current(), r.Remaining()));
                // The key names of all scripts add up in one movie-wide record, since the Key
                // object and its constants may be named in different pieces of code.
                NoteSwfKeyNames(*frame.actions.back(), m_movie.keyNaming);
                break;
            case kDoInitAction: {
                std::uint16_t spriteId = r.U16();
                if (r.Failed() || m_actionsLeft == 0) break;
                --m_actionsLeft;
                m_movie.hasScripts = true;
                frame.initActions.emplace_back(spriteId,
                                               MakeActionCode(r.Current(), r.Remaining()));
                NoteSwfKeyNames(*frame.initActions.back().second, m_movie.keyNaming);
                break;
            }
            case kDefineButton:
            case kDefineButton2: {
                std::uint16_t id = r.U16();
                SwfButton button;
                if (!r.Failed() && ParseDefineButton(r, code == kDefineButton ? 1 : 2, button)) {
                    if (!button.actions.empty()) m_movie.hasScripts = true;
                    // This must come before Define, which moves the button and its actions away.
                    for (const SwfButtonAction& action : button.actions) {
                        m_movie.wantedKeys[SwfButtonCondition::KeyCode(action.conditions)] = 1;
                        NoteSwfKeyNames(*action.code, m_movie.keyNaming);
                    }
                    Define(id, std::move(button));
                }
                break;
            }
            case kDefineButtonCxform:
            case kDefineButtonSound: {
                auto it = characters.find(r.U16());
                if (r.Failed() || it == characters.end()) break;
                // As with font info, the newest version of the button is changed in place, so
                // these tags take effect only after the button's definition.
                if (auto* button = std::get_if<SwfButton>(it->second.back().character.get())) {
                    if (code == kDefineButtonCxform)
                        ParseButtonCxform(r, *button);
                    else
                        ParseButtonSound(r, *button);
                }
                break;
            }
            case kDefineScalingGrid: {
                std::uint16_t id = r.U16();
                SwfRect grid = r.Rect();
                // Grids are kept by id apart from the characters, so one may arrive before the
                // character it belongs to.
                if (!r.Failed()) m_movie.scalingGrids[id] = grid;
                break;
            }
            case kExportAssets: {
                unsigned count = r.U16();
                for (unsigned i = 0; i < count && !r.Failed(); ++i) {
                    std::uint16_t id = r.U16();
                    std::string name = r.String();
                    // A later export of the same name replaces the earlier id, unlike SymbolClass
                    // below.
                    if (!r.Failed()) m_movie.exports[name] = id;
                }
                break;
            }
            case kDefineSceneAndFrameLabelData: {
                std::uint32_t count = r.EncodedU32();
                // The count can be as large as 32 bits allow, so the loop also stops at the end of
                // the data and after 65535 scenes.
                for (std::uint32_t i = 0; i < count && !r.Failed() && i < 0xFFFF; ++i) {
                    SwfScene scene;
                    scene.firstFrame = r.EncodedU32();
                    scene.name = r.String();
                    if (!r.Failed()) m_movie.scenes.push_back(std::move(scene));
                }
                break;
            }
            case kDefineVideoStream: {
                std::uint16_t id = r.U16();
                SwfVideoStream stream;
                if (ParseDefineVideoStream(r, stream)) Define(id, std::move(stream));
                break;
            }
            case kVideoFrame: {
                // Packets join the stream's definition: a placed stream shows any of them by ratio.
                auto it = characters.find(r.U16());
                std::uint16_t number = r.U16();
                if (r.Failed() || it == characters.end()) break;
                if (auto* stream = std::get_if<SwfVideoStream>(it->second.back().character.get()))
                    AddSwfVideoPacket(*stream, number, r.Current(), r.Remaining());
                break;
            }
            case kSoundStreamHead:
            case kSoundStreamHead2:
                // The first head accepted for a timeline stays; m_streamSound points at the stream
                // of the main timeline or of the sprite being read.
                if (!m_streamSound->present) ParseSoundStreamHead(r, *m_streamSound);
                break;
            case kSoundStreamBlock:
                if (&timeline == &m_movie.timeline) {
                    AddSoundStreamBlock(m_movie.streamSound, m_mainFrame, r);
                } else {
                    // Clips' streams draw on the event sounds' budget, however many clips there
                    // are.
                    const std::size_t size = r.Remaining();
                    // In a sprite, frames.size() is the index of the frame still being filled.
                    // Bytes are charged only for a block that was taken.
                    if (size <= m_soundBytesLeft &&
                        AddSoundStreamBlock(*m_streamSound, timeline.frames.size(), r))
                        m_soundBytesLeft -= size;
                }
                break;
            case kDefineSound: {
                std::uint16_t id = r.U16();
                SwfEventSound sound;
                // Event sounds have no versions by frame: the last good definition of an id holds
                // for the whole movie.
                if (!r.Failed() && ParseDefineSound(r, m_soundBytesLeft, sound))
                    m_movie.sounds[id] = std::move(sound);
                break;
            }
            case kStartSound:
            case kStartSound2: {
                SwfSoundStart start;
                if (code == kStartSound) {
                    start.soundId = r.U16();
                } else {
                    // By class name: the id that SymbolClass or ExportAssets gave that name.
                    auto it = m_movie.exports.find(r.String());
                    // The name is resolved right here, so it must have been exported earlier in
                    // the file. An unknown name gives id 0, which the test below rejects.
                    start.soundId = it == m_movie.exports.end() ? 0 : it->second;
                }
                if (!r.Failed() && start.soundId && ParseSoundInfo(r, start.info) &&
                    frame.sounds.size() < kSwfMaxSoundStartsPerFrame)
                    frame.sounds.push_back(std::move(start));
                break;
            }
            case kSymbolClass: {
                unsigned count = r.U16();
                for (unsigned i = 0; i < count && !r.Failed(); ++i) {
                    std::uint16_t id = r.U16();
                    std::string name = r.String();
                    // emplace leaves a name that is already known with its first id.
                    if (!r.Failed()) m_movie.exports.emplace(name, id);
                }
                break;
            }
            case kDoAbc:
            case kDoAbcOld:
                // This bytecode is only noted as present; its contents are not read.
                m_movie.usesAs3 = true;
                break;
            default:
                break;  // the rest: skipped by length
        }
    }

    void ParseDisplayCommand(std::uint16_t code, SwfReader& r, SwfFrame& frame) {
        // The command budget covers all timelines. Only commands that are kept are charged, at the
        // end.
        if (m_commandsLeft == 0) return;
        SwfDisplayCommand c;
        switch (code) {
            case kRemoveObject:
                c.kind = SwfDisplayCommand::Kind::Remove;
                // The character id is read only to reach the depth, which is all that a removal
                // here uses.
                r.U16();
                c.depth = r.U16();
                break;
            case kRemoveObject2:
                c.kind = SwfDisplayCommand::Kind::Remove;
                c.depth = r.U16();
                break;
            case kPlaceObject:
                c.hasCharacter = true;
                c.characterId = r.U16();
                c.depth = r.U16();
                c.hasMatrix = true;
                c.matrix = r.Matrix();
                // This old tag has no flag for the colour transform; bytes left after the matrix
                // mean that there is one.
                if (r.Remaining() > 0) {
                    c.hasColorTransform = true;
                    c.colorTransform = r.ColorTransform(false);
                }
                break;
            default:
                if (!ParsePlaceObject23(code == kPlaceObject3, r, c)) return;
        }
        if (r.Failed()) return;
        --m_commandsLeft;
        frame.commands.push_back(std::move(c));
    }

    bool ParsePlaceObject23(bool version3, SwfReader& r, SwfDisplayCommand& c) {
        // Each flag bit announces a field, and the fields follow in the fixed order read here, so
        // none may be skipped or swapped. Flags 0x26 mean a character id, a matrix and a name, in
        // that order.
        std::uint8_t flags = r.U8();
        std::uint8_t flags3 = version3 ? r.U8() : 0;
        c.depth = r.U16();
        bool hasClassName = flags3 & 0x08;
        bool hasImage = flags3 & 0x10;
        // The class name is not used, but must be read so that the fields after it line up.
        if (hasClassName || (hasImage && (flags & 0x02))) r.String();
        c.move = flags & 0x01;
        c.hasCharacter = flags & 0x02;
        if (c.hasCharacter) c.characterId = r.U16();
        c.hasMatrix = flags & 0x04;
        if (c.hasMatrix) c.matrix = r.Matrix();
        c.hasColorTransform = flags & 0x08;
        if (c.hasColorTransform) c.colorTransform = r.ColorTransform(true);
        c.hasRatio = flags & 0x10;
        if (c.hasRatio) c.ratio = r.U16();
        c.hasName = flags & 0x20;
        if (c.hasName) c.name = r.String();
        c.hasClipDepth = flags & 0x40;
        if (c.hasClipDepth) c.clipDepth = r.U16();
        // Up to here a failed read drops the command. From here on it is kept, without the extras
        // that could not be read.
        if (r.Failed()) return false;
        if (flags3 & 0x01) {
            const std::uint8_t* begin = r.Current();
            // After an unknown filter the place of the next field is unknown, so the blend mode,
            // visibility and clip actions are given up and the basic placement is kept.
            if (!SkipFilters(r)) return true;
            c.hasFilters = true;
            // The raw bytes are kept, starting with the filter count, because `begin` was taken
            // before SkipFilters read it.
            c.filters = std::make_shared<const std::vector<std::uint8_t>>(begin, r.Current());
        }
        if (flags3 & 0x02) {
            c.blendMode = r.U8();
            c.hasBlendMode = !r.Failed();
        }
        if (flags3 & 0x04) c.cacheAsBitmap = r.U8() != 0;
        if ((flags3 & 0x20) && !r.Failed()) {
            std::uint8_t visible = r.U8();
            if (!r.Failed()) {
                c.hasVisible = true;
                c.visible = visible != 0;
            }
        }
        // Read and dropped, because the clip actions come after it.
        if (flags3 & 0x40) r.Rgba();  // opaque background
        if ((flags & 0x80) && !r.Failed()) {
            auto actions = std::make_shared<SwfClipActions>();
            ParseClipActions(r, m_movie.version, *actions);
            if (!actions->handlers.empty()) {
                m_movie.hasScripts = true;
                for (const SwfClipEventHandler& handler : actions->handlers) {
                    // The mask keeps the index within 0 to 127, the seven bits of a key
                    // condition's code: 13 stays 13.
                    if (handler.events & SwfClipEvent::KeyPress)
                        m_movie.wantedKeys[handler.keyCode & 0x7F] = 1;
                    NoteSwfKeyNames(*handler.code, m_movie.keyNaming);
                }
                c.clipActions = std::move(actions);
            }
        }
        return true;
    }

    void ParseJpeg(std::uint16_t code, SwfReader& r) {
        std::uint16_t id = r.U16();
        SwfBitmapSource b;
        b.kind = SwfBitmapSource::Kind::Jpeg;
        b.usesJpegTables = code == kDefineBits;
        // Without an alpha part the image fills the rest of the tag. The two alpha versions store
        // the image's length first, and what follows the image is its compressed alpha: 1000 bytes
        // with a length of 800 leave 200 for alpha. A length beyond the data drops the bitmap, as
        // the copy below would run past the end.
        std::size_t imageSize = r.Remaining();
        if (code == kDefineBitsJpeg3 || code == kDefineBitsJpeg4) {
            imageSize = r.U32();
            if (code == kDefineBitsJpeg4) r.U16();  // deblocking
            if (r.Failed() || imageSize > r.Remaining()) return;
        }
        b.data.assign(r.Current(), r.Current() + imageSize);
        r.Skip(imageSize);
        if (code == kDefineBitsJpeg3 || code == kDefineBitsJpeg4)
            b.alphaZlib.assign(r.Current(), r.Current() + r.Remaining());
        if (!r.Failed()) Define(id, std::move(b));
    }

    void ParseLossless(std::uint16_t code, SwfReader& r) {
        SwfBitmapSource b;
        b.kind = SwfBitmapSource::Kind::Lossless;
        b.withAlpha = code == kDefineBitsLossless2;
        std::uint16_t id = r.U16();
        b.format = r.U8();
        b.width = r.U16();
        b.height = r.U16();
        // The file stores the palette size less one, so 255 means 256 colours, which needs more
        // than eight bits.
        if (b.format == 3) b.paletteSize = static_cast<std::uint16_t>(r.U8() + 1);
        if (r.Failed()) return;
        b.data.assign(r.Current(), r.Current() + r.Remaining());
        Define(id, std::move(b));
    }

    void ParseSprite(SwfReader& r, int nesting) {
        std::uint16_t id = r.U16();
        std::uint16_t declared = r.U16();
        // The main timeline is nesting 0, so sprites are read at 0 to 15 and one found at 16 is
        // dropped with all it contains.
        if (r.Failed() || nesting >= kSwfMaxSpriteNesting) return;
        SwfSprite sprite;
        // Stream sound tags inside the sprite must reach its own stream. The old pointer has to be
        // put back afterwards, since `sprite` is a local that ends with this call.
        SwfStreamSound* outer = m_streamSound;
        m_streamSound = &sprite.streamSound;
        ParseTags(r, sprite.timeline, nesting + 1);
        m_streamSound = outer;
        // A declared count wins even when it differs from the frames read: 20 declared and 12 read
        // gives 20, so an index below frameCount may lie past the end of `frames`. With 0 declared
        // the frames read count, and an empty sprite still gets 1.
        sprite.timeline.frameCount =
            std::max<std::uint32_t>(declared ? declared : sprite.timeline.frames.size(), 1);
        Define(id, std::move(sprite));
    }

    SwfMovie& m_movie;
    // The budgets below belong to the movie, not to a timeline, so splitting content over many
    // sprites gains no room.
    SwfEdgeBudget m_edges{kSwfMaxEdgesPerMovie};
    std::size_t m_commandsLeft = kSwfMaxCommandsPerMovie;
    std::size_t m_actionsLeft = kSwfMaxActionTagsPerMovie;
    std::size_t m_framesLeft = kSwfMaxFramesPerMovie;
    // The number of main frames closed so far, which is also the index of the one being read.
    std::uint32_t m_mainFrame = 0;
    std::size_t m_soundBytesLeft = kSwfMaxEventSoundBytes;
    // The initialiser uses m_movie, so m_movie must stay declared before it.
    SwfStreamSound* m_streamSound = &m_movie.streamSound;  // the timeline being read's
    bool m_backgroundSet = false;
};

}  // namespace

// Returns the version of `id` in force at main timeline frame `frame`, or null for an unknown id.
// upper_bound finds the first version that starts later, and the one before it applies: with
// versions from frames 0 and 3, frame 2 gives the first and frame 3 the second. The dictionary
// keeps ownership of the result.
const SwfCharacter* SwfMovie::Find(std::uint16_t id, std::uint32_t frame) const {
    auto it = dictionary.find(id);
    if (it == dictionary.end()) return nullptr;
    const auto& versions = it->second;
    auto after = std::upper_bound(versions.begin(), versions.end(), frame,
                                  [](std::uint32_t f, const Definition& d) { return f < d.frame; });
    // Used before its first definition (a damaged order): take the first one.
    if (after == versions.begin()) return versions.front().character.get();
    return std::prev(after)->character.get();
}

// Finds the first frame whose label matches, ignoring the case of ASCII letters only; other bytes
// must be equal. An empty label matches nothing, and `frame` is written only on success.
bool SwfMovie::FindLabel(const SwfTimeline& timeline, const std::string& label,
                         std::uint32_t& frame) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string wanted = lower(label);
    for (std::size_t i = 0; i < timeline.frames.size(); ++i) {
        if (!timeline.frames[i].label.empty() && lower(timeline.frames[i].label) == wanted) {
            frame = static_cast<std::uint32_t>(i);
            return true;
        }
    }
    return false;
}

// Replaces `out` from the start, so its old contents are lost even on failure. Only a bad
// container or header gives an error; once the tags are reached the result is Ok, with whatever
// could be read from them.
SwfParseStatus ParseSwfMovie(const std::uint8_t* data, std::size_t size, SwfMovie& out) {
    out = SwfMovie{};
    SwfContainer container;
    SwfContainerStatus status = DecodeSwfContainer(data, size, container);
    if (status == SwfContainerStatus::NotAMovie) return SwfParseStatus::NotAMovie;
    if (status != SwfContainerStatus::Ok) return SwfParseStatus::Damaged;
    SwfHeader header;
    if (!ReadSwfHeader(container.body, header)) return SwfParseStatus::Damaged;
    // The version must be set before the tags are read, as the parsing of clip actions takes it
    // from the movie.
    out.version = container.version;
    out.stage = header.stage;
    out.frameRate88 = header.frameRate88;
    out.declaredFrameCount = header.frameCount;

    MovieParser parser(out);
    // The reader works on the bytes in `container`, which therefore has to live until ParseTags is
    // done.
    SwfReader tags(container.body.data() + header.tagsOffset,
                   container.body.size() - header.tagsOffset);
    parser.ParseTags(tags, out.timeline, 0);
    // Some writers declare 0 frames although every frame ends with ShowFrame.
    out.timeline.frameCount = std::max<std::uint32_t>(
        header.frameCount ? header.frameCount : out.timeline.frames.size(), 1);
    // Moved only now, because later tags may still amend a font, button or video stream. The order
    // of versions is kept, as Find relies on it.
    for (auto& [id, versions] : parser.characters)
        for (auto& v : versions) out.dictionary[id].push_back({v.frame, std::move(v.character)});
    return SwfParseStatus::Ok;
}
