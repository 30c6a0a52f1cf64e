#pragma once
// The seventeen comment colours, opaque, channels in display order (red, green, blue).

#include <array>
#include <cstddef>
#include <cstdint>

struct CommentColour {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Index into kCommentColourTable, in table order.
enum class CommentColourId {
    White,  // the default
    Black,  // also every shadow
    Red,
    Pink,
    Orange,
    Yellow,
    Green,
    Cyan,
    Blue,
    Purple,
    NiconicoWhite,
    TrueRed,
    PassionOrange,
    MadYellow,
    ElementalGreen,
    MarineBlue,
    NobleViolet,
};

constexpr std::size_t kCommentColourCount = 17;

constexpr std::array<CommentColour, kCommentColourCount> kCommentColourTable = {{
    {255, 255, 255},  // white
    {0, 0, 0},        // black
    {255, 0, 0},      // red
    {255, 128, 128},  // pink
    {255, 204, 0},    // orange
    {255, 255, 0},    // yellow
    {0, 255, 0},      // green
    {0, 255, 255},    // cyan
    {0, 0, 255},      // blue
    {192, 0, 255},    // purple
    {204, 204, 153},  // niconicowhite
    {204, 0, 51},     // truered
    {255, 102, 0},    // passionorange
    {153, 153, 0},    // madyellow
    {0, 204, 102},    // elementalgreen
    {51, 255, 252},   // marineblue
    {102, 51, 204},   // nobleviolet
}};
