#pragma once
// Writes small movies for tests, field by field as the file format lays them out: bit fields,
// rectangles, matrices, colour transforms, shapes, bitmaps, fonts, text, sprites and display
// commands, stored plain, zlib- or LZMA-compressed.

#include <cstdint>
#include <string>
#include <vector>

#include "media/swf/SwfTypes.h"

using Bytes = std::vector<std::uint8_t>;

class BitWriter {
  public:
    void UB(std::uint32_t value, unsigned bits);
    void SB(std::int32_t value, unsigned bits);
    void Align();
    void U8(std::uint8_t v);
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void S16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void Append(const Bytes& b);
    void String(const std::string& s);
    void Rgb(const SwfRgba& c);
    void Rgba(const SwfRgba& c);
    // Minimal field width unless `bits` is given.
    void Rect(const SwfRect& r, unsigned bits = 0);
    void Matrix(const SwfMatrix& m);
    void ColorTransform(const SwfColorTransform& t, bool withAlpha);
    Bytes Take();

  private:
    Bytes m_bytes;
    std::uint8_t m_current = 0;
    unsigned m_used = 0;
};

// Tag streams one after another (a sprite frame of several tags).
Bytes Joined(std::initializer_list<Bytes> parts);

// Bits needed for a signed field holding every value given.
unsigned SignedBits(std::initializer_list<std::int32_t> values);

SwfMatrix Translate(double x, double y);  // twips
SwfMatrix ScaleTranslate(double sx, double sy, double x, double y);

// Shape records and styles for DefineShape 1-4, glyph shapes and morph shapes. Coordinates are
// absolute twips; the builder writes deltas.
class ShapeBuilder {
  public:
    explicit ShapeBuilder(int version) : m_version(version) {}
    ShapeBuilder& Solid(const SwfRgba& c);
    // type 0x10 linear, 0x12 radial, 0x13 focal; spread 0 pad, 1 reflect, 2 repeat.
    ShapeBuilder& Gradient(std::uint8_t type, const SwfMatrix& m,
                           std::vector<std::pair<std::uint8_t, SwfRgba>> stops, double focal = 0,
                           int spread = 0);
    ShapeBuilder& Bitmap(std::uint16_t id, const SwfMatrix& m, bool repeat, bool smooth);
    ShapeBuilder& Line(std::uint16_t width, const SwfRgba& c);
    // Line style 2 (DefineShape4): cap 0 round 1 none 2 square; join 0 round 1 bevel 2 miter.
    // `flags`: kNoHScale, kNoVScale, kPixelHinting.
    static constexpr unsigned kNoHScale = 4, kNoVScale = 2, kPixelHinting = 1;
    ShapeBuilder& Line2(std::uint16_t width, const SwfRgba& c, int cap, int join,
                        unsigned flags = 0, int endCap = -1);  // endCap -1: as `cap`

    // Records.
    ShapeBuilder& Style(int fill0, int fill1, int line);  // -1 leaves a style as it is
    ShapeBuilder& MoveTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& LineTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x, std::int32_t y);
    // Starts a new style group; the styles added after this call belong to it.
    ShapeBuilder& NewStyles();
    ShapeBuilder& Rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    // Styles + records, as in DefineShape after the bounds.
    Bytes WithStyles() const;
    // Records only (glyphs, morph edges), with the given fill/line bit widths.
    Bytes RecordsOnly(unsigned fillBits = 1, unsigned lineBits = 0) const;

  private:
    struct Record;
    struct Group {
        BitWriter fills, lines;
        unsigned fillCount = 0, lineCount = 0;
    };
    Bytes StyleArrays(const Group& g) const;
    void WriteRecords(BitWriter& w, std::size_t fromGroup, unsigned fillBits,
                      unsigned lineBits) const;

    int m_version;
    std::vector<Group> m_groups{1};
    struct Record {
        enum Kind { Style, Line, Curve, NewStyles } kind;
        int fill0 = -1, fill1 = -1, line = -1;
        bool move = false;
        std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    };
    std::vector<Record> m_records;
    std::int32_t m_penX = 0, m_penY = 0;
};

enum class Compression { None, Zlib, Lzma };

class SwfTestMovie {
  public:
    SwfTestMovie(int widthPx, int heightPx, double fps, std::uint8_t version = 10);

    SwfTestMovie& Background(const SwfRgba& c);
    SwfTestMovie& Tag(std::uint16_t code, const Bytes& body);
    SwfTestMovie& ShowFrame();
    SwfTestMovie& Label(const std::string& label);

    // `shape4Flags`: DefineShape4's flag byte (4: non-zero winding fill rule).
    SwfTestMovie& DefineShape(std::uint16_t id, int version, const SwfRect& bounds,
                              const ShapeBuilder& shape, std::uint8_t shape4Flags = 0);
    SwfTestMovie& DefineMorphShape(std::uint16_t id, const SwfRect& bounds,
                                   const SwfRgba& startColor, const SwfRgba& endColor,
                                   const ShapeBuilder& start, const ShapeBuilder& end);
    // 32-bit pixels 0xAARRGGBB, not premultiplied (the writer premultiplies for Lossless2).
    SwfTestMovie& DefineLossless(std::uint16_t id, int width, int height,
                                 const std::vector<std::uint32_t>& argb, bool withAlpha);
    SwfTestMovie& DefineLosslessPalette(std::uint16_t id, int width, int height,
                                        const std::vector<SwfRgba>& palette,
                                        const std::vector<std::uint8_t>& indices, bool withAlpha);
    // JPEG of RGB pixels (0xRRGGBB): DefineBitsJPEG2, or JPEG3 with an alpha plane when given.
    SwfTestMovie& DefineJpeg(std::uint16_t id, int width, int height,
                             const std::vector<std::uint32_t>& rgb,
                             const std::vector<std::uint8_t>& alpha = {});
    // JPEGTables + DefineBits (abbreviated streams).
    SwfTestMovie& DefineJpegWithTables(std::uint16_t id, int width, int height,
                                       const std::vector<std::uint32_t>& rgb);
    // Font with glyph outlines (DefineFont2, or DefineFont3 when `font3`), codes and advances.
    SwfTestMovie& DefineFont(std::uint16_t id, const std::string& name,
                             const std::vector<ShapeBuilder>& glyphs,
                             const std::vector<std::uint16_t>& codes,
                             const std::vector<std::int16_t>& advances, bool font3);
    // DefineText2 with one run.
    SwfTestMovie& DefineText(std::uint16_t id, const SwfRect& bounds, std::uint16_t fontId,
                             std::uint16_t height, const SwfRgba& color, std::int16_t x,
                             std::int16_t y,
                             const std::vector<std::pair<std::uint32_t, std::int32_t>>& glyphs);
    SwfTestMovie& DefineEditText(std::uint16_t id, const SwfRect& bounds, std::uint16_t fontId,
                                 std::uint16_t height, const SwfRgba& color,
                                 const std::string& text, bool html = false,
                                 bool useOutlines = false, const std::string& variable = "");
    // DoAction with the given action bytes (ActionWriter::Take).
    static Bytes DoActionTag(const Bytes& actions);
    // DefineButton2: records are (states, character, depth, matrix); actions are
    // (conditions, action bytes).
    struct ButtonRecord {
        std::uint8_t states;
        std::uint16_t character;
        std::uint16_t depth;
        SwfMatrix matrix;
    };
    SwfTestMovie& DefineButton2(std::uint16_t id, const std::vector<ButtonRecord>& records,
                                const std::vector<std::pair<std::uint16_t, Bytes>>& actions);
    // Sprite whose frames are given as tag streams (each frame's tags, ShowFrame added).
    SwfTestMovie& DefineSprite(std::uint16_t id, const std::vector<Bytes>& frames);

    struct Place {
        std::uint16_t depth = 1;
        int character = -1;  // -1: none
        bool move = false;
        bool hasMatrix = false;
        SwfMatrix matrix;
        bool hasColor = false;
        SwfColorTransform color;
        int ratio = -1;
        int clipDepth = -1;
        std::string name;
        int visible = -1;      // PlaceObject3 only
        bool filters = false;  // PlaceObject3: writes a blur filter before the visible flag
        Bytes filterList;      // PlaceObject3: a whole FILTERLIST (count first) instead
        int blendMode = -1;    // PlaceObject3: 1 normal .. 14 hardlight
        // Clip event handlers (event bits as SWF 6+ stores them, action bytes).
        std::vector<std::pair<std::uint32_t, Bytes>> clipActions;
        // A new character at `depth` drawn through `matrix`: what most fixtures place.
        static Place At(std::uint16_t depth, int character, const SwfMatrix& matrix) {
            Place p;
            p.depth = depth;
            p.character = character;
            p.hasMatrix = true;
            p.matrix = matrix;
            return p;
        }
        // Moved by whole pixels (20 twips each), with an instance name (none when empty).
        static Place NamedAtPixels(std::uint16_t depth, int character, double xPx, double yPx,
                                   const std::string& name) {
            Place p = At(depth, character, Translate(xPx * 20, yPx * 20));
            p.name = name;
            return p;
        }
    };
    // FILTERLIST entries for PlaceObject3: blur sizes in pixels, angle in degrees.
    static Bytes BlurFilter(double blurX, double blurY, int passes);
    static Bytes DropShadowFilter(const SwfRgba& color, double blur, double angle, double distance,
                                  double strength, bool inner, bool knockout, int passes);
    static Bytes GlowFilter(const SwfRgba& color, double blur, double strength, bool inner,
                            bool knockout, int passes);
    // Bevel: shadow and highlight colours; inner, or on top (full); otherwise outer.
    static Bytes BevelFilter(const SwfRgba& shadow, const SwfRgba& highlight, double blur,
                             double angle, double distance, double strength, bool inner, bool onTop,
                             int passes);
    // Gradient glow, or gradient bevel when `bevel`: stops are (ratio, colour).
    static Bytes GradientFilter(bool bevel,
                                const std::vector<std::pair<std::uint8_t, SwfRgba>>& stops,
                                double blur, double angle, double distance, double strength,
                                bool inner, bool onTop, int passes);
    static Bytes ConvolutionFilter(int columns, int rows, const std::vector<float>& cells,
                                   float divisor, float bias, const SwfRgba& outside, bool clamp,
                                   bool preserveAlpha);
    static Bytes ColorMatrixFilter(const std::vector<float>& cells);  // 20 cells
    static Bytes FilterList(const std::vector<Bytes>& filters);
    static Bytes PlaceObject2Tag(const Place& p);
    static Bytes PlaceObject3Tag(const Place& p);
    static Bytes PlaceObject1Tag(std::uint16_t character, std::uint16_t depth, const SwfMatrix& m);
    static Bytes RemoveObject2Tag(std::uint16_t depth);
    static Bytes RemoveObject1Tag(std::uint16_t character, std::uint16_t depth);
    static Bytes ShowFrameTag();
    static Bytes LabelTag(const std::string& label);  // FrameLabel, for sprite frames
    static Bytes TagBytes(std::uint16_t code, const Bytes& body, bool forceLong = false);

    SwfTestMovie& Raw(const Bytes& tagBytes);
    SwfTestMovie& PlaceObject(const Place& p) { return Raw(PlaceObject2Tag(p)); }

    // declaredFrames < 0: the number of ShowFrame tags written. stageBits > 0 forces the
    // rectangle's field width.
    Bytes Build(Compression c = Compression::None, int declaredFrames = -1,
                unsigned stageBits = 0) const;

  private:
    int m_width, m_height;
    double m_fps;
    std::uint8_t m_version;
    Bytes m_tags;
    int m_frames = 0;
};

// Writes bytes to a file under the test's temporary folder; returns the path.
std::string WriteTempFile(const std::string& name, const Bytes& bytes);
