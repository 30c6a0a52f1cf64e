/*
 * Builds small SWF movies in memory for tests to load. BitWriter packs bit fields and
 * little-endian values; ShapeBuilder keeps styles and pen moves as records and encodes them only
 * when a tag asks for them; SwfTestMovie appends finished tags to m_tags, and Build puts the file
 * header in front and compresses the result. Functions that return Bytes for a tag add nothing to
 * the movie, so their result can go to Raw or into a sprite's frame. Tags land in the file in the
 * order of the calls, so a character is defined before it is placed.
 */
#include "SwfTestWriter.h"

#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

// ---- bits --------------------------------------------------------------------------------

void BitWriter::UB(std::uint32_t value, unsigned bits) {
    // Highest bit first, as SWF bit fields are laid out: UB(5, 3) appends 1, 0, 1. Bits of `value`
    // above the given width are dropped, and a width of 0 writes nothing, which Matrix uses for an
    // absent translation.
    for (unsigned i = bits; i-- > 0;) {
        m_current = static_cast<std::uint8_t>((m_current << 1) | ((value >> i) & 1));
        if (++m_used == 8) {
            m_bytes.push_back(m_current);
            m_current = 0;
            m_used = 0;
        }
    }
}

// The cast keeps the two's complement pattern, so the low bits are the signed field: -1 in 5 bits
// becomes 11111. The width must come from SignedBits or be at least as large, or the sign is lost.
void BitWriter::SB(std::int32_t value, unsigned bits) {
    UB(static_cast<std::uint32_t>(value), bits);
}

// Fills a started byte with zero bits; on a byte boundary it does nothing. The byte-sized writers
// go through here first, so they may follow bit fields directly.
void BitWriter::Align() {
    if (m_used) UB(0, 8 - m_used);
}

void BitWriter::U8(std::uint8_t v) {
    Align();
    m_bytes.push_back(v);
}

// Low byte first, the byte order of SWF integers; U32 builds on this with its low half first.
void BitWriter::U16(std::uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
}

void BitWriter::U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
}

void BitWriter::Append(const Bytes& b) {
    Align();
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
}

void BitWriter::String(const std::string& s) {
    Align();
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    m_bytes.push_back(0);
}

void BitWriter::Rgb(const SwfRgba& c) {
    U8(c.r);
    U8(c.g);
    U8(c.b);
}

void BitWriter::Rgba(const SwfRgba& c) {
    Rgb(c);
    U8(c.a);
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The smallest width that holds all the values in two's complement, from 1 to 32. 127 and -128 fit
// in 8 bits, 128 needs 9 because the top bit is the sign.
unsigned SignedBits(std::initializer_list<std::int32_t> values) {
    unsigned bits = 1;
    for (std::int32_t v : values) {
        unsigned n = 1;
        while (n < 32 && (v < -(1 << (n - 1)) || v >= (1 << (n - 1)))) ++n;
        bits = std::max(bits, n);
    }
    return bits;
}

void BitWriter::Rect(const SwfRect& r, unsigned bits) {
    Align();
    // A given width overrides the smallest one, for a rectangle stored wider than it needs. The
    // width itself goes into 5 bits, so it can be at most 31.
    unsigned n = bits ? bits : SignedBits({r.xMin, r.xMax, r.yMin, r.yMax});
    UB(n, 5);
    SB(r.xMin, n);
    SB(r.xMax, n);
    SB(r.yMin, n);
    SB(r.yMax, n);
    Align();
}

// 16.16 fixed point: 1.0 becomes 65536 and 0.5 becomes 32768.
static std::int32_t Fixed16(double v) {
    return static_cast<std::int32_t>(std::lround(v * 65536));
}

void BitWriter::Matrix(const SwfMatrix& m) {
    Align();
    // A scale of exactly 1 on both axes is left out, since a reader assumes it when the flag is 0.
    // Otherwise both are written at one shared width: 1.5 is 98304 and takes 18 bits.
    bool scale = m.xx != 1 || m.yy != 1;
    UB(scale, 1);
    if (scale) {
        unsigned n = SignedBits({Fixed16(m.xx), Fixed16(m.yy)});
        UB(n, 5);
        SB(Fixed16(m.xx), n);
        SB(Fixed16(m.yy), n);
    }
    bool rotate = m.yx != 0 || m.xy != 0;
    UB(rotate, 1);
    if (rotate) {
        unsigned n = SignedBits({Fixed16(m.yx), Fixed16(m.xy)});
        UB(n, 5);
        SB(Fixed16(m.yx), n);
        SB(Fixed16(m.xy), n);
    }
    auto tx = static_cast<std::int32_t>(std::lround(m.x0));
    auto ty = static_cast<std::int32_t>(std::lround(m.y0));
    // The translation has no flag of its own; a width of 0 stands for no movement, and the two SB
    // calls then write nothing.
    unsigned n = (tx == 0 && ty == 0) ? 0 : SignedBits({tx, ty});
    UB(n, 5);
    SB(tx, n);
    SB(ty, n);
    Align();
}

// Multipliers are 8.8 fixed point, so 256 leaves a channel unchanged, while the added terms are
// whole numbers. Without alpha just the first three channels are looked at and written.
void BitWriter::ColorTransform(const SwfColorTransform& t, bool withAlpha) {
    Align();
    int channels = withAlpha ? 4 : 3;
    std::int32_t mult[4], add[4];
    bool hasMult = false, hasAdd = false;
    for (int i = 0; i < channels; ++i) {
        mult[i] = static_cast<std::int32_t>(std::lround(t.mult[i] * 256));
        add[i] = static_cast<std::int32_t>(std::lround(t.add[i]));
        hasMult |= mult[i] != 256;
        hasAdd |= add[i] != 0;
    }
    // One width serves both sets, even a set that is then left out: the identity still gets 10
    // bits, because 256 needs them. The width is stored in 4 bits, so values must fit in 15.
    unsigned n = 1;
    for (int i = 0; i < channels; ++i)
        n = std::max({n, SignedBits({mult[i]}), SignedBits({add[i]})});
    // The flag for the added terms comes before the one for the multipliers, though the
    // multipliers are the first to be written.
    UB(hasAdd, 1);
    UB(hasMult, 1);
    UB(n, 4);
    if (hasMult)
        for (int i = 0; i < channels; ++i) SB(mult[i], n);
    if (hasAdd)
        for (int i = 0; i < channels; ++i) SB(add[i], n);
    Align();
}

// Completes the last byte and swaps the contents out, leaving the writer empty and ready for use
// again.
Bytes BitWriter::Take() {
    Align();
    Bytes out;
    out.swap(m_bytes);
    return out;
}

SwfMatrix Translate(double x, double y) {
    return ScaleTranslate(1, 1, x, y);
}

SwfMatrix ScaleTranslate(double sx, double sy, double x, double y) {
    SwfMatrix m;
    m.xx = sx;
    m.yy = sy;
    m.x0 = x;
    m.y0 = y;
    return m;
}

// ---- shapes ------------------------------------------------------------------------------

static unsigned UnsignedBits(unsigned count) {
    // Style indices run from 0 (no style) to `count`, so the width must hold `count` itself: 0
    // needs no bits, 3 needs 2 and 4 needs 3.
    unsigned n = 0;
    while ((1u << n) <= count) ++n;
    return n;
}

// Styles go to the newest group and are numbered from 1 within it. The colour has an alpha byte
// from shape version 3 on, so the builder's version decides the layout of the bytes.
ShapeBuilder& ShapeBuilder::Solid(const SwfRgba& c) {
    Group& g = m_groups.back();
    g.fills.U8(0);
    if (m_version >= 3)
        g.fills.Rgba(c);
    else
        g.fills.Rgb(c);
    ++g.fillCount;
    return *this;
}

ShapeBuilder& ShapeBuilder::Gradient(std::uint8_t type, const SwfMatrix& m,
                                     std::vector<std::pair<std::uint8_t, SwfRgba>> stops,
                                     double focal, int spread) {
    Group& g = m_groups.back();
    g.fills.U8(type);
    g.fills.Matrix(m);
    // Spread, interpolation mode and stop count share one byte, which limits a gradient to 15
    // stops.
    g.fills.UB(static_cast<std::uint32_t>(spread), 2);
    g.fills.UB(0, 2);
    g.fills.UB(static_cast<std::uint32_t>(stops.size()), 4);
    for (auto& [ratio, c] : stops) {
        g.fills.U8(ratio);
        if (m_version >= 3)
            g.fills.Rgba(c);
        else
            g.fills.Rgb(c);
    }
    // Only the focal gradient type carries this last field, an 8.8 focal point; for the other
    // types a reader would take these bytes for the next style.
    if (type == 0x13) g.fills.S16(static_cast<std::int16_t>(std::lround(focal * 256)));
    ++g.fillCount;
    return *this;
}

ShapeBuilder& ShapeBuilder::Bitmap(std::uint16_t id, const SwfMatrix& m, bool repeat, bool smooth) {
    Group& g = m_groups.back();
    // The two low bits are negations: 0x40 repeats and smooths, 0x41 clips, 0x42 repeats
    // unsmoothed and 0x43 does neither.
    g.fills.U8(static_cast<std::uint8_t>(0x40 | (repeat ? 0 : 1) | (smooth ? 0 : 2)));
    g.fills.U16(id);
    g.fills.Matrix(m);
    ++g.fillCount;
    return *this;
}

ShapeBuilder& ShapeBuilder::Line(std::uint16_t width, const SwfRgba& c) {
    Group& g = m_groups.back();
    g.lines.U16(width);
    if (m_version >= 3)
        g.lines.Rgba(c);
    else
        g.lines.Rgb(c);
    ++g.lineCount;
    return *this;
}

// The longer line style of shape version 4, whose colour has alpha whatever the builder's version.
// The bit fields from the start cap to the end cap add up to 16 bits, so the fields after them
// start on a byte boundary without padding.
ShapeBuilder& ShapeBuilder::Line2(std::uint16_t width, const SwfRgba& c, int cap, int join,
                                  unsigned flags, int endCap) {
    Group& g = m_groups.back();
    g.lines.U16(width);
    g.lines.UB(cap, 2);
    g.lines.UB(join, 2);
    g.lines.UB(0, 1);      // has fill
    g.lines.UB(flags, 3);  // no-h-scale, no-v-scale, pixel hinting
    g.lines.UB(0, 5);
    g.lines.UB(0, 1);  // no close
    // A negative endCap gives the line the same cap at both ends.
    g.lines.UB(endCap < 0 ? cap : endCap, 2);
    // A join of 2 is a miter, the one kind followed by a limit, here 3.0 in 8.8 fixed point. For
    // other joins the field must be absent.
    if (join == 2) g.lines.U16(3 << 8);
    g.lines.Rgba(c);
    ++g.lineCount;
    return *this;
}

// Selects styles by index for the edges that follow. 0 selects no style, while a negative index
// leaves the current choice alone by not being written.
ShapeBuilder& ShapeBuilder::Style(int fill0, int fill1, int line) {
    Record r{Record::Style};
    r.fill0 = fill0;
    r.fill1 = fill1;
    r.line = line;
    m_records.push_back(r);
    return *this;
}

// Stored as an absolute position, unlike the edges, because a move record is measured from the
// shape's origin. The pen is remembered so that the next edge can be turned into a difference.
ShapeBuilder& ShapeBuilder::MoveTo(std::int32_t x, std::int32_t y) {
    Record r{Record::Style};
    r.move = true;
    r.x = x;
    r.y = y;
    m_records.push_back(r);
    m_penX = x;
    m_penY = y;
    return *this;
}

ShapeBuilder& ShapeBuilder::LineTo(std::int32_t x, std::int32_t y) {
    Record r{Record::Line};
    r.x = x - m_penX;
    r.y = y - m_penY;
    m_records.push_back(r);
    m_penX = x;
    m_penY = y;
    return *this;
}

// The control point is stored relative to the pen and the end point relative to the control point:
// from (0, 0) by (50, 0) to (100, 50) gives 50, 0, 50, 50.
ShapeBuilder& ShapeBuilder::CurveTo(std::int32_t cx, std::int32_t cy, std::int32_t x,
                                    std::int32_t y) {
    Record r{Record::Curve};
    r.cx = cx - m_penX;
    r.cy = cy - m_penY;
    r.x = x - cx;
    r.y = y - cy;
    m_records.push_back(r);
    m_penX = x;
    m_penY = y;
    return *this;
}

// Starts a new style group in the middle of the outline. Group and record are added together, so
// that WriteRecords reaches the right group by counting these records; indices in later Style
// calls count from 1 in the new group.
ShapeBuilder& ShapeBuilder::NewStyles() {
    m_groups.emplace_back();
    m_records.push_back(Record{Record::NewStyles});
    return *this;
}

ShapeBuilder& ShapeBuilder::Rectangle(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                      std::int32_t y1) {
    // The last edge returns to the start, so the outline is closed for filling.
    return MoveTo(x0, y0).LineTo(x1, y0).LineTo(x1, y1).LineTo(x0, y1).LineTo(x0, y0);
}

Bytes ShapeBuilder::StyleArrays(const Group& g) const {
    BitWriter w;
    // A count byte of 255 announces a 16-bit count, so 255 styles already need the long form.
    // Shape version 1 has no such escape.
    if (g.fillCount >= 255 && m_version >= 2) {
        w.U8(255);
        w.U16(static_cast<std::uint16_t>(g.fillCount));
    } else {
        w.U8(static_cast<std::uint8_t>(g.fillCount));
    }
    // Take empties a writer, so it works on copies; the builder stays unchanged and the same shape
    // can be encoded more than once.
    BitWriter fills = g.fills, lines = g.lines;
    w.Append(fills.Take());
    w.U8(static_cast<std::uint8_t>(g.lineCount));
    w.Append(lines.Take());
    return w.Take();
}

// Encodes the stored records at the given index widths, beginning with the styles of `fromGroup`.
// The widths change at each NewStyles record, so an index is always written at the width of the
// group in force.
void ShapeBuilder::WriteRecords(BitWriter& w, std::size_t fromGroup, unsigned fillBits,
                                unsigned lineBits) const {
    w.UB(fillBits, 4);
    w.UB(lineBits, 4);
    std::size_t group = fromGroup;
    for (const Record& r : m_records) {
        switch (r.kind) {
            case Record::Style: {
                // Each flag says that its field follows, in the order move, fill0, fill1, line. A
                // record must set at least one of them, as a 0 bit and five 0 flags are the end
                // record.
                unsigned flags = (r.move ? 0x01 : 0) | (r.fill0 >= 0 ? 0x02 : 0) |
                                 (r.fill1 >= 0 ? 0x04 : 0) | (r.line >= 0 ? 0x08 : 0);
                w.UB(0, 1);
                w.UB(flags, 5);
                if (r.move) {
                    // The two coordinates share a width: a move to (100, 200) uses 9 bits for
                    // both, as 200 needs 9 with its sign.
                    unsigned n = SignedBits({r.x, r.y});
                    w.UB(n, 5);
                    w.SB(r.x, n);
                    w.SB(r.y, n);
                }
                if (r.fill0 >= 0) w.UB(r.fill0, fillBits);
                if (r.fill1 >= 0) w.UB(r.fill1, fillBits);
                if (r.line >= 0) w.UB(r.line, lineBits);
                break;
            }
            case Record::NewStyles: {
                ++group;
                w.UB(0, 1);
                w.UB(0x10, 5);
                // Append aligns first, so the arrays start on a whole byte; the new index widths
                // come right after them and hold for the records that follow.
                w.Append(StyleArrays(m_groups[group]));
                fillBits = UnsignedBits(m_groups[group].fillCount);
                lineBits = UnsignedBits(m_groups[group].lineCount);
                w.UB(fillBits, 4);
                w.UB(lineBits, 4);
                break;
            }
            case Record::Line: {
                // The width is stored less 2 in 4 bits, so it runs from 2 to 17 and one edge can
                // span -65536 to 65535 on each axis. Longer edges have to be split by the caller.
                unsigned n = std::max(2u, SignedBits({r.x, r.y}));
                w.UB(1, 1);
                w.UB(1, 1);
                w.UB(n - 2, 4);
                // A straight edge along one axis stores just that difference. An edge of no length
                // takes the vertical branch and stores a 0.
                if (r.x != 0 && r.y != 0) {
                    w.UB(1, 1);
                    w.SB(r.x, n);
                    w.SB(r.y, n);
                } else if (r.x == 0) {
                    w.UB(0, 1);
                    w.UB(1, 1);  // vertical
                    w.SB(r.y, n);
                } else {
                    w.UB(0, 1);
                    w.UB(0, 1);
                    w.SB(r.x, n);
                }
                break;
            }
            case Record::Curve: {
                // Same width rule as for a straight edge, but one width covers all four
                // differences and no axis is left out.
                unsigned n = std::max(2u, SignedBits({r.cx, r.cy, r.x, r.y}));
                w.UB(1, 1);
                w.UB(0, 1);
                w.UB(n - 2, 4);
                w.SB(r.cx, n);
                w.SB(r.cy, n);
                w.SB(r.x, n);
                w.SB(r.y, n);
                break;
            }
        }
    }
    // The end record: a 0 type bit and five 0 flags.
    w.UB(0, 6);  // end record
    w.Align();
}

Bytes ShapeBuilder::WithStyles() const {
    BitWriter w;
    w.Append(StyleArrays(m_groups[0]));
    WriteRecords(w, 0, UnsignedBits(m_groups[0].fillCount), UnsignedBits(m_groups[0].lineCount));
    return w.Take();
}

// For glyphs and morph edges, whose tags keep no style arrays beside the records. The caller
// chooses the widths, which must hold the indices given to Style; a width of 0 writes none of
// them.
Bytes ShapeBuilder::RecordsOnly(unsigned fillBits, unsigned lineBits) const {
    BitWriter w;
    WriteRecords(w, 0, fillBits, lineBits);
    return w.Take();
}

// ---- images ------------------------------------------------------------------------------

static Bytes Zlib(const Bytes& in) {
    // compressBound gives the worst case, so the buffer is large enough for any input; compress2
    // then sets `size` to what it really used.
    uLongf size = compressBound(in.size());
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), in.size(), 9) != Z_OK)
        throw std::runtime_error("zlib");
    out.resize(size);
    return out;
}

namespace {
// Holds a libjpeg compressor for RGB input and destroys it on leaving scope. `info` points at
// `err`, so the two must stay together and a copied object would still refer to the first one's
// handler.
struct JpegWriter {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    JpegWriter(int width, int height) {
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        info.image_width = width;
        info.image_height = height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 95, TRUE);
    }
    ~JpegWriter() { jpeg_destroy_compress(&info); }
    // Pixels are 0xRRGGBB, row by row, with at least width * height entries; the top byte is
    // ignored. jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    void Scanlines(const std::vector<std::uint32_t>& rgb) {
        std::vector<std::uint8_t> row(info.image_width * 3);
        while (info.next_scanline < info.image_height) {
            for (unsigned x = 0; x < info.image_width; ++x) {
                std::uint32_t p = rgb[info.next_scanline * info.image_width + x];
                row[x * 3] = (p >> 16) & 255;
                row[x * 3 + 1] = (p >> 8) & 255;
                row[x * 3 + 2] = p & 255;
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
    }
};

// Takes over a buffer that jpeg_mem_dest allocated with malloc: copies it and frees it, so the
// caller's pointer must not be used afterwards.
Bytes TakeBuffer(unsigned char* buffer, unsigned long size) {
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}
}  // namespace

static Bytes EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& rgb) {
    JpegWriter j(width, height);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg needs its destination before compression starts, and `buffer` and `size` hold the
    // final result only after jpeg_finish_compress.
    jpeg_mem_dest(&j.info, &buffer, &size);
    jpeg_start_compress(&j.info, TRUE);
    j.Scanlines(rgb);
    jpeg_finish_compress(&j.info);
    return TakeBuffer(buffer, size);
}

// ---- movie -------------------------------------------------------------------------------

SwfTestMovie::SwfTestMovie(int widthPx, int heightPx, double fps, std::uint8_t version)
    : m_width(widthPx), m_height(heightPx), m_fps(fps), m_version(version) {}

// A tag starts with its code in the upper 10 bits and its length in the lower 6: code 9 with 3
// bytes is 9 * 64 + 3 = 579. The length 63 says that a 32-bit length follows, so bodies of 63
// bytes or more need the long form; forceLong uses it for short ones too.
Bytes SwfTestMovie::TagBytes(std::uint16_t code, const Bytes& body, bool forceLong) {
    BitWriter w;
    if (body.size() < 63 && !forceLong) {
        w.U16(static_cast<std::uint16_t>((code << 6) | body.size()));
    } else {
        w.U16(static_cast<std::uint16_t>((code << 6) | 63));
        w.U32(static_cast<std::uint32_t>(body.size()));
    }
    w.Append(body);
    return w.Take();
}

// Appends the bytes as they are. A ShowFrameTag added this way does not raise m_frames, the count
// Build writes by default; ShowFrame does both.
SwfTestMovie& SwfTestMovie::Raw(const Bytes& tagBytes) {
    m_tags.insert(m_tags.end(), tagBytes.begin(), tagBytes.end());
    return *this;
}

SwfTestMovie& SwfTestMovie::Tag(std::uint16_t code, const Bytes& body) {
    return Raw(TagBytes(code, body));
}

SwfTestMovie& SwfTestMovie::Background(const SwfRgba& c) {
    BitWriter w;
    w.Rgb(c);
    return Tag(9, w.Take());
}

Bytes SwfTestMovie::ShowFrameTag() {
    return TagBytes(1, {});
}

SwfTestMovie& SwfTestMovie::ShowFrame() {
    ++m_frames;
    return Raw(ShowFrameTag());
}

SwfTestMovie& SwfTestMovie::Label(const std::string& label) {
    return Raw(LabelTag(label));
}

Bytes SwfTestMovie::LabelTag(const std::string& label) {
    BitWriter w;
    w.String(label);
    return TagBytes(43, w.Take());
}

// `version` must be 1 to 4, as it indexes the tag codes, and must match the version `shape` was
// built with, which settled the layout of its styles.
SwfTestMovie& SwfTestMovie::DefineShape(std::uint16_t id, int version, const SwfRect& bounds,
                                        const ShapeBuilder& shape, std::uint8_t shape4Flags) {
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    if (version == 4) {
        // Version 4 has a second rectangle for the edges without their line widths; the same
        // bounds serve for both.
        w.Rect(bounds);
        w.U8(shape4Flags);
    }
    w.Append(shape.WithStyles());
    static const std::uint16_t kCodes[] = {0, 2, 22, 32, 83};
    return Tag(kCodes[version], w.Take());
}

// A morph between two outlines with one solid fill that goes from startColor to endColor. The
// start edges select it with one fill bit; the end edges have index widths of 0, as they take
// their styles from the start.
SwfTestMovie& SwfTestMovie::DefineMorphShape(std::uint16_t id, const SwfRect& bounds,
                                             const SwfRgba& startColor, const SwfRgba& endColor,
                                             const ShapeBuilder& start, const ShapeBuilder& end) {
    BitWriter styles;
    styles.U8(1);
    styles.U8(0);
    styles.Rgba(startColor);
    styles.Rgba(endColor);
    styles.U8(0);  // no line styles
    Bytes startEdges = start.RecordsOnly(1, 0);
    Bytes stylesBytes = styles.Take();
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    w.Rect(bounds);
    // Distance from the end of this field to the end edges. The styles here take 11 bytes, so 20
    // bytes of start edges give 31.
    w.U32(static_cast<std::uint32_t>(stylesBytes.size() + startEdges.size()));
    w.Append(stylesBytes);
    w.Append(startEdges);
    w.Append(end.RecordsOnly(0, 0));
    return Tag(46, w.Take());
}

SwfTestMovie& SwfTestMovie::DefineLossless(std::uint16_t id, int width, int height,
                                           const std::vector<std::uint32_t>& argb, bool withAlpha) {
    Bytes raw;
    for (std::uint32_t p : argb) {
        // With alpha the colours are stored premultiplied: a channel of 200 at alpha 128 becomes
        // 200 * 128 / 255 = 100. Without alpha the first byte of each pixel is unused and left 0.
        std::uint32_t a = withAlpha ? p >> 24 : 255;
        auto pre = [&](int shift) {
            return static_cast<std::uint8_t>(((p >> shift) & 255) * a / 255);
        };
        raw.push_back(withAlpha ? static_cast<std::uint8_t>(a) : 0);
        raw.push_back(withAlpha ? pre(16) : (p >> 16) & 255);
        raw.push_back(withAlpha ? pre(8) : (p >> 8) & 255);
        raw.push_back(withAlpha ? pre(0) : p & 255);
    }
    BitWriter w;
    w.U16(id);
    w.U8(5);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    w.Append(Zlib(raw));
    return Tag(withAlpha ? 36 : 20, w.Take());
}

SwfTestMovie& SwfTestMovie::DefineLosslessPalette(std::uint16_t id, int width, int height,
                                                  const std::vector<SwfRgba>& palette,
                                                  const std::vector<std::uint8_t>& indices,
                                                  bool withAlpha) {
    Bytes raw;
    for (const SwfRgba& c : palette) {
        raw.push_back(c.r);
        raw.push_back(c.g);
        raw.push_back(c.b);
        if (withAlpha) raw.push_back(c.a);
    }
    // Rows of indices are padded with zeros to a multiple of 4 bytes: a width of 5 gives rows of
    // 8. Palette and rows are compressed together as one stream.
    int stride = (width + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x) raw.push_back(x < width ? indices[y * width + x] : 0);
    BitWriter w;
    w.U16(id);
    w.U8(3);
    w.U16(static_cast<std::uint16_t>(width));
    w.U16(static_cast<std::uint16_t>(height));
    // Stored less one so that 256 colours fit in the byte; the palette must have at least one.
    w.U8(static_cast<std::uint8_t>(palette.size() - 1));
    w.Append(Zlib(raw));
    return Tag(withAlpha ? 36 : 20, w.Take());
}

SwfTestMovie& SwfTestMovie::DefineJpeg(std::uint16_t id, int width, int height,
                                       const std::vector<std::uint32_t>& rgb,
                                       const std::vector<std::uint8_t>& alpha) {
    Bytes jpeg = EncodeJpeg(width, height, rgb);
    BitWriter w;
    w.U16(id);
    // Without alpha the tag is the id and a complete JPEG. With it, the JPEG's length comes first
    // so that a reader can find the compressed alpha, one byte a pixel, behind it.
    if (alpha.empty()) {
        w.Append(jpeg);
        return Tag(21, w.Take());
    }
    w.U32(static_cast<std::uint32_t>(jpeg.size()));
    w.Append(jpeg);
    w.Append(Zlib(alpha));
    return Tag(35, w.Take());
}

// Splits a JPEG in two: the quantisation and Huffman tables go into the movie's shared tables tag,
// the image without them into its own. The tables tag comes first, since the image cannot be
// decoded without it.
SwfTestMovie& SwfTestMovie::DefineJpegWithTables(std::uint16_t id, int width, int height,
                                                 const std::vector<std::uint32_t>& rgb) {
    JpegWriter j(width, height);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&j.info, &buffer, &size);
    jpeg_write_tables(&j.info);
    Bytes tables = TakeBuffer(buffer, size);
    // TakeBuffer has freed the first buffer. A null pointer makes jpeg_mem_dest allocate a new one
    // instead of writing into the old.
    buffer = nullptr;
    size = 0;
    jpeg_mem_dest(&j.info, &buffer, &size);
    jpeg_suppress_tables(&j.info, TRUE);
    // FALSE leaves out the tables that were already written; TRUE would mark them all for output
    // again.
    jpeg_start_compress(&j.info, FALSE);
    j.Scanlines(rgb);
    jpeg_finish_compress(&j.info);
    Bytes image = TakeBuffer(buffer, size);
    Tag(8, tables);
    BitWriter w;
    w.U16(id);
    w.Append(image);
    return Tag(6, w.Take());
}

// `codes` and `advances` need one entry for each glyph, in glyph order, because a reader takes
// their length from the glyph count.
SwfTestMovie& SwfTestMovie::DefineFont(std::uint16_t id, const std::string& name,
                                       const std::vector<ShapeBuilder>& glyphs,
                                       const std::vector<std::uint16_t>& codes,
                                       const std::vector<std::int16_t>& advances, bool font3) {
    std::vector<Bytes> shapes;
    for (const auto& g : glyphs) shapes.push_back(g.RecordsOnly(1, 0));
    BitWriter w;
    w.U16(id);
    w.U8(0x80 | 0x04);  // layout, wide codes
    w.U8(0);
    w.U8(static_cast<std::uint8_t>(name.size()));
    for (char c : name) w.U8(static_cast<std::uint8_t>(c));
    w.U16(static_cast<std::uint16_t>(glyphs.size()));
    // Offsets count from the start of the offset table, which has a 16-bit entry for each glyph
    // and one for the code table. Two glyphs of 10 and 12 bytes give 6, 16 and 28.
    std::uint32_t offset = static_cast<std::uint32_t>(2 * glyphs.size() + 2);
    for (const auto& s : shapes) {
        w.U16(static_cast<std::uint16_t>(offset));
        offset += static_cast<std::uint32_t>(s.size());
    }
    w.U16(static_cast<std::uint16_t>(offset));  // code table
    for (const auto& s : shapes) w.Append(s);
    for (std::uint16_t c : codes) w.U16(c);
    // The font3 tag uses units 20 times finer, so glyph outlines and advances passed in must be on
    // the same scale.
    double em = font3 ? 20480 : 1024;
    w.S16(static_cast<std::int16_t>(em * 0.8));  // ascent
    w.S16(static_cast<std::int16_t>(em * 0.2));  // descent
    w.S16(0);
    for (std::int16_t a : advances) w.S16(a);
    // An empty bounding box for each glyph; the layout block must have them between the advances
    // and the kerning count.
    for (std::size_t i = 0; i < glyphs.size(); ++i) w.Rect({0, 0, 0, 0});
    w.U16(0);  // kerning
    return Tag(font3 ? 75 : 48, w.Take());
}

SwfTestMovie& SwfTestMovie::DefineText(
    std::uint16_t id, const SwfRect& bounds, std::uint16_t fontId, std::uint16_t height,
    const SwfRgba& color, std::int16_t x, std::int16_t y,
    const std::vector<std::pair<std::uint32_t, std::int32_t>>& glyphs) {
    // One width for all glyph indices and one for all advances, each wide enough for its largest
    // entry and at least 1.
    unsigned glyphBits = 1, advanceBits = 1;
    for (auto& [g, a] : glyphs) {
        glyphBits = std::max(glyphBits, UnsignedBits(g));
        advanceBits = std::max(advanceBits, SignedBits({a}));
    }
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    w.Matrix(SwfMatrix{});
    w.U8(static_cast<std::uint8_t>(glyphBits));
    w.U8(static_cast<std::uint8_t>(advanceBits));
    // Starts a text record that sets font, colour and both offsets. The fields follow in a fixed
    // order, with the height after the offsets although it belongs to the font.
    w.U8(0x80 | 0x08 | 0x04 | 0x02 | 0x01);
    w.U16(fontId);
    w.Rgba(color);
    w.S16(x);
    w.S16(y);
    w.U16(height);
    w.U8(static_cast<std::uint8_t>(glyphs.size()));
    for (auto& [g, a] : glyphs) {
        w.UB(g, glyphBits);
        w.SB(a, advanceBits);
    }
    w.Align();
    // A zero byte where the next text record would start ends the list.
    w.U8(0);
    return Tag(33, w.Take());
}

SwfTestMovie& SwfTestMovie::DefineEditText(std::uint16_t id, const SwfRect& bounds,
                                           std::uint16_t fontId, std::uint16_t height,
                                           const SwfRgba& color, const std::string& text, bool html,
                                           bool useOutlines, const std::string& variable) {
    BitWriter w;
    w.U16(id);
    w.Rect(bounds);
    w.U8(0x80 | 0x20 | 0x08 | 0x04 | 0x01);  // text, multiline, read-only, colour, font
    w.U8((html ? 0x02 : 0) | (useOutlines ? 0x01 : 0));
    w.U16(fontId);
    w.U16(height);
    w.Rgba(color);
    // The variable name has no flag, so an empty one still writes its terminator. The same goes
    // for the text, whose flag is set in all cases.
    w.String(variable);
    w.String(text);
    return Tag(37, w.Take());
}

// Each entry of `frames` holds the tags of one frame without its ShowFrame, which is added here;
// one inside an entry would make the declared count too low.
SwfTestMovie& SwfTestMovie::DefineSprite(std::uint16_t id, const std::vector<Bytes>& frames) {
    BitWriter w;
    w.U16(id);
    w.U16(static_cast<std::uint16_t>(frames.size()));
    for (const Bytes& f : frames) {
        w.Append(f);
        w.Append(ShowFrameTag());
    }
    w.U16(0);
    return Tag(39, w.Take());
}

// The optional fields in the order the format fixes. A negative number or an empty name means
// absent, and the conditions must stay the same as in PlaceFlags, or a reader takes one field for
// another.
static void WritePlaceBody(BitWriter& w, const SwfTestMovie::Place& p) {
    if (p.character >= 0) w.U16(static_cast<std::uint16_t>(p.character));
    if (p.hasMatrix) w.Matrix(p.matrix);
    if (p.hasColor) w.ColorTransform(p.color, true);
    if (p.ratio >= 0) w.U16(static_cast<std::uint16_t>(p.ratio));
    if (!p.name.empty()) w.String(p.name);
    if (p.clipDepth >= 0) w.U16(static_cast<std::uint16_t>(p.clipDepth));
}

static void WriteClipActions(BitWriter& w, const SwfTestMovie::Place& p) {
    if (p.clipActions.empty()) return;
    std::uint32_t all = 0;
    // The list opens with the union of all events handled, ahead of the handlers themselves. Each
    // handler gives its code length, and 32 zero bits in place of the next events end the list.
    for (const auto& [events, code] : p.clipActions) all |= events;
    w.U16(0);
    w.U32(all);
    for (const auto& [events, code] : p.clipActions) {
        w.U32(events);
        w.U32(static_cast<std::uint32_t>(code.size()));
        w.Append(code);
    }
    w.U32(0);
}

Bytes SwfTestMovie::DoActionTag(const Bytes& actions) {
    return TagBytes(12, actions);
}

SwfTestMovie& SwfTestMovie::DefineButton2(
    std::uint16_t id, const std::vector<ButtonRecord>& records,
    const std::vector<std::pair<std::uint16_t, Bytes>>& actions) {
    BitWriter recordBytes;
    for (const auto& r : records) {
        recordBytes.U8(r.states);
        recordBytes.U16(r.character);
        recordBytes.U16(r.depth);
        recordBytes.Matrix(r.matrix);
        recordBytes.ColorTransform(SwfColorTransform{}, true);
    }
    recordBytes.U8(0);
    Bytes recs = recordBytes.Take();
    BitWriter w;
    w.U16(id);
    w.U8(0);
    // Distance from this field itself to the first action, hence the 2 added for its own size; 0
    // says there are no actions.
    w.U16(actions.empty() ? 0 : static_cast<std::uint16_t>(recs.size() + 2));
    w.Append(recs);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto& [conditions, code] = actions[i];
        bool last = i + 1 == actions.size();
        // Distance to the next action from the start of this one: 2 bytes for this field, 2 for
        // the conditions and the code, so 6 bytes of code give 10. The last action has 0 instead.
        w.U16(last ? 0 : static_cast<std::uint16_t>(code.size() + 4));
        w.U16(conditions);
        w.Append(code);
    }
    return Tag(34, w.Take());
}

static std::uint8_t PlaceFlags(const SwfTestMovie::Place& p) {
    return static_cast<std::uint8_t>(
        (!p.clipActions.empty() ? 0x80 : 0) | (p.clipDepth >= 0 ? 0x40 : 0) |
        (!p.name.empty() ? 0x20 : 0) | (p.ratio >= 0 ? 0x10 : 0) | (p.hasColor ? 0x08 : 0) |
        (p.hasMatrix ? 0x04 : 0) | (p.character >= 0 ? 0x02 : 0) | (p.move ? 0x01 : 0));
}

Bytes SwfTestMovie::PlaceObject2Tag(const Place& p) {
    BitWriter w;
    w.U8(PlaceFlags(p));
    w.U16(p.depth);
    WritePlaceBody(w, p);
    WriteClipActions(w, p);
    return TagBytes(26, w.Take());
}

Bytes SwfTestMovie::PlaceObject3Tag(const Place& p) {
    BitWriter w;
    w.U8(PlaceFlags(p));
    // Either source of filters sets the flag. A ready filterList, which must begin with its count
    // as FilterList writes it, wins over the single 4 by 4 blur of one pass.
    const bool filters = p.filters || !p.filterList.empty();
    w.U8(static_cast<std::uint8_t>((p.visible >= 0 ? 0x20 : 0) | (p.blendMode >= 0 ? 0x02 : 0) |
                                   (filters ? 0x01 : 0)));
    w.U16(p.depth);
    WritePlaceBody(w, p);
    if (!p.filterList.empty()) {
        w.Append(p.filterList);
    } else if (p.filters) {
        w.U8(1);
        w.U8(1);  // blur
        w.U32(4 << 16);
        w.U32(4 << 16);
        w.U8(1 << 3);
    }
    // Blend mode and visibility come after the filters, in this order.
    if (p.blendMode >= 0) w.U8(static_cast<std::uint8_t>(p.blendMode));
    if (p.visible >= 0) w.U8(static_cast<std::uint8_t>(p.visible));
    return TagBytes(70, w.Take());
}

// Goes through a signed integer first, so that negative values keep their two's complement
// pattern: -1.0 is written as 0xFFFF0000.
static void WriteFixed16(BitWriter& w, double v) {
    w.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))));
}

Bytes SwfTestMovie::BlurFilter(double blurX, double blurY, int passes) {
    BitWriter w;
    w.U8(1);
    WriteFixed16(w, blurX);
    WriteFixed16(w, blurY);
    // The pass count sits in the upper 5 bits, above 3 reserved ones, so it can be at most 31.
    w.U8(static_cast<std::uint8_t>(passes << 3));
    return w.Take();
}

// Blur, angle, distance, strength and the flags up to "composite source", shared by the drop
// shadow, bevel and gradient filters; each ends with its own pass count field.
static void WriteOffsetShadow(BitWriter& w, double blur, double angle, double distance,
                              double strength, bool inner, bool knockout) {
    WriteFixed16(w, blur);
    WriteFixed16(w, blur);
    // Callers give the angle in degrees; the file holds radians.
    WriteFixed16(w, angle * M_PI / 180);
    WriteFixed16(w, distance);
    w.S16(static_cast<std::int16_t>(std::lround(strength * 256)));
    // These three bits leave the byte unfinished. The caller must add exactly five more: a drop
    // shadow its passes, a bevel the on-top flag and 4 bits of passes.
    w.UB(inner, 1);
    w.UB(knockout, 1);
    w.UB(1, 1);  // composite source
}

Bytes SwfTestMovie::DropShadowFilter(const SwfRgba& color, double blur, double angle,
                                     double distance, double strength, bool inner, bool knockout,
                                     int passes) {
    BitWriter w;
    w.U8(0);
    w.Rgba(color);
    WriteOffsetShadow(w, blur, angle, distance, strength, inner, knockout);
    w.UB(static_cast<std::uint32_t>(passes), 5);
    return w.Take();
}

// Like the drop shadow but without angle and distance, so it cannot share WriteOffsetShadow.
Bytes SwfTestMovie::GlowFilter(const SwfRgba& color, double blur, double strength, bool inner,
                               bool knockout, int passes) {
    BitWriter w;
    w.U8(2);
    w.Rgba(color);
    WriteFixed16(w, blur);
    WriteFixed16(w, blur);
    w.S16(static_cast<std::int16_t>(std::lround(strength * 256)));
    w.UB(inner, 1);
    w.UB(knockout, 1);
    w.UB(1, 1);
    w.UB(static_cast<std::uint32_t>(passes), 5);
    return w.Take();
}

static void WriteFloat(BitWriter& w, float v) {
    std::uint32_t bits;
    // Copies the bit pattern of the float; U32 then writes it low byte first, so 1.0 becomes 00 00
    // 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    w.U32(bits);
}

// Blur, angle, distance, strength and the flags every bevel and gradient filter ends with.
static void WriteBevelTail(BitWriter& w, double blur, double angle, double distance,
                           double strength, bool inner, bool knockout, bool onTop, int passes) {
    WriteOffsetShadow(w, blur, angle, distance, strength, inner, knockout);
    w.UB(onTop, 1);
    w.UB(static_cast<std::uint32_t>(passes), 4);
}

Bytes SwfTestMovie::BevelFilter(const SwfRgba& shadow, const SwfRgba& highlight, double blur,
                                double angle, double distance, double strength, bool inner,
                                bool onTop, int passes) {
    BitWriter w;
    w.U8(3);
    w.Rgba(shadow);
    w.Rgba(highlight);
    WriteBevelTail(w, blur, angle, distance, strength, inner, false, onTop, passes);
    return w.Take();
}

Bytes SwfTestMovie::GradientFilter(bool bevel,
                                   const std::vector<std::pair<std::uint8_t, SwfRgba>>& stops,
                                   double blur, double angle, double distance, double strength,
                                   bool inner, bool onTop, int passes) {
    BitWriter w;
    w.U8(bevel ? 7 : 4);
    w.U8(static_cast<std::uint8_t>(stops.size()));
    // All the colours come first and then all the ratios, unlike a gradient fill, which keeps each
    // ratio beside its colour.
    for (const auto& stop : stops) w.Rgba(stop.second);
    for (const auto& stop : stops) w.U8(stop.first);
    WriteBevelTail(w, blur, angle, distance, strength, inner, false, onTop, passes);
    return w.Take();
}

// `cells` must have columns * rows entries, as a reader works out their number from the two sizes.
Bytes SwfTestMovie::ConvolutionFilter(int columns, int rows, const std::vector<float>& cells,
                                      float divisor, float bias, const SwfRgba& outside, bool clamp,
                                      bool preserveAlpha) {
    BitWriter w;
    w.U8(5);
    w.U8(static_cast<std::uint8_t>(columns));
    w.U8(static_cast<std::uint8_t>(rows));
    WriteFloat(w, divisor);
    WriteFloat(w, bias);
    for (float cell : cells) WriteFloat(w, cell);
    w.Rgba(outside);
    w.UB(0, 6);
    w.UB(clamp, 1);
    w.UB(preserveAlpha, 1);
    return w.Take();
}

// No count is written; the format expects exactly 20 values, four rows of five.
Bytes SwfTestMovie::ColorMatrixFilter(const std::vector<float>& cells) {
    BitWriter w;
    w.U8(6);
    for (float cell : cells) WriteFloat(w, cell);
    return w.Take();
}

Bytes SwfTestMovie::FilterList(const std::vector<Bytes>& filters) {
    BitWriter w;
    w.U8(static_cast<std::uint8_t>(filters.size()));
    for (const Bytes& f : filters) w.Append(f);
    return w.Take();
}

Bytes SwfTestMovie::PlaceObject1Tag(std::uint16_t character, std::uint16_t depth,
                                    const SwfMatrix& m) {
    BitWriter w;
    w.U16(character);
    w.U16(depth);
    w.Matrix(m);
    return TagBytes(4, w.Take());
}

Bytes SwfTestMovie::RemoveObject2Tag(std::uint16_t depth) {
    BitWriter w;
    w.U16(depth);
    return TagBytes(28, w.Take());
}

// The older removal names the character as well as the depth; RemoveObject2Tag needs the depth
// alone.
Bytes SwfTestMovie::RemoveObject1Tag(std::uint16_t character, std::uint16_t depth) {
    BitWriter w;
    w.U16(character);
    w.U16(depth);
    return TagBytes(5, w.Take());
}

// Compresses to a bare LZMA stream with no container header. The 5 bytes of properties a decoder
// needs come back in `props`, for Build to store ahead of the data.
static Bytes LzmaRaw(const Bytes& in, Bytes& props) {
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    props.assign(5, 0);
    if (lzma_properties_encode(&filters[0], props.data()) != LZMA_OK)
        throw std::runtime_error("lzma");
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) throw std::runtime_error("lzma");
    // Room for input that does not shrink: half as much again, plus 1024 bytes for tiny inputs.
    Bytes out(in.size() + in.size() / 2 + 1024);
    s.next_in = in.data();
    s.avail_in = in.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    lzma_ret rc;
    do {
        // All input is there from the start, so each call asks to finish. The first result other
        // than LZMA_OK ends the loop, and only LZMA_STREAM_END counts as success.
        rc = lzma_code(&s, LZMA_FINISH);
    } while (rc == LZMA_OK);
    out.resize(out.size() - s.avail_out);
    // Frees the encoder before the check, so that a failure does not leak it.
    lzma_end(&s);
    if (rc != LZMA_STREAM_END) throw std::runtime_error("lzma");
    return out;
}

// Leaves the movie unchanged, so one movie can be built with several compressions. A negative
// declaredFrames writes the number of ShowFrame calls; any other value is written even if it
// differs from that.
Bytes SwfTestMovie::Build(Compression c, int declaredFrames, unsigned stageBits) const {
    BitWriter body;
    // The stage is in twips, 20 to a pixel, so a width of 160 becomes 3200. The frame rate below
    // is 8.8 fixed point: 12 frames a second is 3072.
    body.Rect({0, m_width * 20, 0, m_height * 20}, stageBits);
    body.U16(static_cast<std::uint16_t>(std::lround(m_fps * 256)));
    body.U16(static_cast<std::uint16_t>(declaredFrames < 0 ? m_frames : declaredFrames));
    body.Append(m_tags);
    body.U16(0);  // End
    Bytes b = body.Take();
    BitWriter file;
    const char* sig = c == Compression::None ? "FWS" : c == Compression::Zlib ? "CWS" : "ZWS";
    for (int i = 0; i < 3; ++i) file.U8(static_cast<std::uint8_t>(sig[i]));
    file.U8(m_version);
    // The length of the whole file before compression, including the 8 bytes of signature, version
    // and this field, which stay uncompressed in all three forms.
    file.U32(static_cast<std::uint32_t>(b.size() + 8));
    if (c == Compression::None) {
        file.Append(b);
    } else if (c == Compression::Zlib) {
        file.Append(Zlib(b));
    } else {
        Bytes props;
        Bytes packed = LzmaRaw(b, props);
        // The LZMA form adds the packed length, counted without the 5 bytes of properties that
        // follow it.
        file.U32(static_cast<std::uint32_t>(packed.size()));
        file.Append(props);
        file.Append(packed);
    }
    return file.Take();
}

std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
    // The process id in the directory name keeps test processes running at the same time apart;
    // within one process the same name overwrites the earlier file.
    auto dir = std::filesystem::temp_directory_path() / ("telvo-swf-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}
