#pragma once
// Bounds-checked little-endian byte and most-significant-bit-first bit reader over movie data.
// Reading past the end never touches memory outside the buffer: it sets a sticky failure flag
// and returns zeros, so parsers check Failed() once after a record instead of after every field.

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/swf/SwfTypes.h"

class SwfReader {
  public:
    SwfReader() = default;
    SwfReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Failed() const { return m_failed; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    const std::uint8_t* Current() const { return m_data + m_pos; }

    // Byte-aligned reads first drop any partly read byte.
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    double Fixed8() { return S16() / 256.0; }
    double Fixed() { return static_cast<std::int32_t>(U32()) / 65536.0; }
    float Float();
    std::uint32_t EncodedU32();
    // Up to the terminating NUL (consumed); a missing terminator fails.
    std::string String();
    void Skip(std::size_t n);
    // A reader over the next n bytes; this reader moves past them. Fails both when short.
    SwfReader Sub(std::size_t n);

    // Bit fields, n <= 32.
    std::uint32_t UB(unsigned n);
    std::int32_t SB(unsigned n);
    double FB(unsigned n) { return SB(n) / 65536.0; }
    void AlignByte() {
        if (m_bit) {
            m_bit = 0;
            ++m_pos;
        }
    }

    SwfRect Rect();
    SwfMatrix Matrix();
    SwfColorTransform ColorTransform(bool withAlpha);
    SwfRgba Rgb();
    SwfRgba Rgba();

    void Fail() { m_failed = true; }

  private:
    bool Need(std::size_t n);

    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    unsigned m_bit = 0;  // bits already used of m_data[m_pos]
    bool m_failed = false;
};
