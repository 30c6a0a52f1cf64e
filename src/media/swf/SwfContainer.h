#pragma once
// The file container: signature "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA), version, and the
// body behind the 8-byte header, decompressed. The body starts with the stage rectangle.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/swf/SwfTypes.h"

struct SwfContainer {
    std::uint8_t version = 0;
    // The file from offset 8 on, decompressed; at most kSwfMaxMovieBytes. A damaged compressed
    // stream keeps what decompressed before the damage.
    std::vector<std::uint8_t> body;
};

enum class SwfContainerStatus { Ok, NotAMovie, Damaged };

// NotAMovie: no known signature. Damaged: the signature is known but no body could be had.
SwfContainerStatus DecodeSwfContainer(const std::uint8_t* data, std::size_t size,
                                      SwfContainer& out);

// Header fields behind the signature, read with the rectangle's own bit width.
struct SwfHeader {
    SwfRect stage;                  // twips
    std::uint16_t frameRate88 = 0;  // frames per second, 8.8 fixed point
    std::uint16_t frameCount = 0;   // as declared; 0 in some writers' files
    std::size_t tagsOffset = 0;     // offset of the first tag inside the body
};

bool ReadSwfHeader(const std::vector<std::uint8_t>& body, SwfHeader& out);

// What the player backend reports for a file before playing it: integer frame rate, stage size
// in whole pixels (x-max and y-max in twips / 20, truncated). A file that does not start with a
// known signature (or "C" not followed by "WS") is `isMovie` false with everything 0.
struct SwfStageInfo {
    bool isMovie = false;
    int frameRate = 0;
    unsigned width = 0;
    unsigned height = 0;
};

bool ReadSwfStageInfo(const std::uint8_t* data, std::size_t size, SwfStageInfo& out);

// Whole file into memory; false when it cannot be read. Files above the movie cap plus slack
// are refused rather than read.
bool ReadSwfFile(const std::string& path, std::vector<std::uint8_t>& out);
