/*
 * Turns raw movie bytes into integers, floats, strings and bit-packed records, moving one byte
 * position and one bit offset that the reads share. Fixed-size byte reads pass through Need, which
 * drops a partly used byte and checks the remaining length; bit fields go through UB, which checks
 * bit by bit and does not align first. The record readers combine the two in stored order, so
 * swapping two reads changes both values.
 */
#include "media/swf/SwfReader.h"

#include <cstring>

bool SwfReader::Need(std::size_t n) {
    AlignByte();
    // Subtracting keeps the test free of overflow: m_pos never exceeds m_size, while m_pos + n
    // could wrap for a huge n.
    if (m_failed || m_size - m_pos < n) {
        m_failed = true;
        return false;
    }
    return true;
}

std::uint8_t SwfReader::U8() {
    if (!Need(1)) return 0;
    return m_data[m_pos++];
}

std::uint16_t SwfReader::U16() {
    if (!Need(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::uint32_t SwfReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | m_data[m_pos + i];
    m_pos += 4;
    return v;
}

float SwfReader::Float() {
    std::uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t SwfReader::EncodedU32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b = U8();
        // Seven bits per byte, lowest group first: E5 8E 26 gives 101 + (14 << 7) + (38 << 14) =
        // 624485. The fifth byte is the last one taken, even with its top bit set.
        v |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    return v;
}

std::string SwfReader::String() {
    AlignByte();
    if (m_failed) return {};
    const void* end = std::memchr(m_data + m_pos, 0, m_size - m_pos);
    if (!end) {
        m_failed = true;
        return {};
    }
    std::size_t len = static_cast<const std::uint8_t*>(end) - (m_data + m_pos);
    std::string s(reinterpret_cast<const char*>(m_data + m_pos), len);
    m_pos += len + 1;
    return s;
}

void SwfReader::Skip(std::size_t n) {
    if (Need(n)) m_pos += n;
}

SwfReader SwfReader::Sub(std::size_t n) {
    if (!Need(n)) {
        SwfReader failed;
        failed.m_failed = true;
        return failed;
    }
    SwfReader sub(m_data + m_pos, n);
    m_pos += n;
    return sub;
}

std::uint32_t SwfReader::UB(unsigned n) {
    if (n > 32) {
        m_failed = true;
        return 0;
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (m_failed || m_pos >= m_size) {
            m_failed = true;
            return 0;
        }
        unsigned bit = (m_data[m_pos] >> (7 - m_bit)) & 1;
        v = (v << 1) | bit;
        if (++m_bit == 8) {
            m_bit = 0;
            ++m_pos;
        }
    }
    return static_cast<std::uint32_t>(v);
}

std::int32_t SwfReader::SB(unsigned n) {
    if (n == 0) return 0;
    std::uint32_t v = UB(n);
    // With n = 5 the bits 11101 read as 29; the top bit is set, so filling the upper bits gives
    // -3. At n = 32 the shift would be undefined, and nothing is left to fill.
    if (n < 32 && (v & (1u << (n - 1)))) v |= ~0u << n;  // sign-extend
    return static_cast<std::int32_t>(v);
}

SwfRect SwfReader::Rect() {
    AlignByte();
    unsigned n = UB(5);
    SwfRect r;
    r.xMin = SB(n);
    r.xMax = SB(n);
    r.yMin = SB(n);
    r.yMax = SB(n);
    AlignByte();
    return r;
}

SwfMatrix SwfReader::Matrix() {
    AlignByte();
    SwfMatrix m;
    if (UB(1)) {
        unsigned n = UB(5);
        m.xx = FB(n);
        m.yy = FB(n);
    }
    if (UB(1)) {
        unsigned n = UB(5);
        m.yx = FB(n);
        m.xy = FB(n);
    }
    unsigned n = UB(5);
    m.x0 = SB(n);
    m.y0 = SB(n);
    AlignByte();
    return m;
}

SwfColorTransform SwfReader::ColorTransform(bool withAlpha) {
    AlignByte();
    SwfColorTransform t;
    bool hasAdd = UB(1);
    bool hasMult = UB(1);
    unsigned n = UB(4);
    int channels = withAlpha ? 4 : 3;
    // The multipliers are stored before the addends, although their flags come the other way
    // round; 256 stands for 1.0.
    if (hasMult)
        for (int i = 0; i < channels; ++i) t.mult[i] = SB(n) / 256.0;
    if (hasAdd)
        for (int i = 0; i < channels; ++i) t.add[i] = SB(n);
    AlignByte();
    return t;
}

SwfRgba SwfReader::Rgb() {
    SwfRgba c;
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
}

SwfRgba SwfReader::Rgba() {
    SwfRgba c = Rgb();
    c.a = U8();
    return c;
}
