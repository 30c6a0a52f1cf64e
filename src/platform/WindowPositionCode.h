#pragma once
// Decodes the window position kept in the "Window" value of the settings file: a byte block
// written as letters, two per byte ('A' plus the low four bits, then 'A' plus the high four).

#include <string>

struct WindowPosition {
    int x = -1;  // pixels; -1 when the value holds no usable position
    int y = -1;
};

// value is UTF-8; characters (not bytes) 56..63 hold x and 64..71 hold y, each a little-endian
// 32-bit integer, so a stored position with the high bit set decodes as a negative number.
// A value too short for both numbers, or with anything but 'A'..'P' where they lie, gives
// -1/-1 (no stored position) rather than a made-up place on the screen.
WindowPosition DecodeWindowPosition(const std::string& value);
