#pragma once
// Caps that keep a hostile movie from exhausting memory or time. Real movies stay far below.

#include <cstddef>

constexpr std::size_t kSwfMaxMovieBytes = 64u << 20;       // decompressed movie body
constexpr std::size_t kSwfMaxEdgesPerMovie = 4u << 20;     // shape, morph and glyph edges
constexpr std::size_t kSwfMaxCommandsPerMovie = 2u << 20;  // place/remove commands
constexpr std::size_t kSwfMaxFramesPerMovie = 1u << 20;    // frames of all timelines
constexpr int kSwfMaxBitmapSide = 8192;                    // pixels
constexpr std::size_t kSwfMaxBitmapPixels = 16u << 20;
constexpr std::size_t kSwfBitmapCacheBytes = 256u << 20;      // decoded bitmaps kept for drawing
constexpr std::size_t kSwfShapeRasterCacheBytes = 64u << 20;  // shapes kept rasterised
constexpr int kSwfMaxSpriteNesting = 16;                      // sprites inside sprites
constexpr std::size_t kSwfMaxDisplayObjects = 50000;          // live objects on all lists
constexpr std::size_t kSwfMaxClipBuildsPerTick = 100000;      // sprites and buttons built
constexpr int kSwfMaxStageSide = 16384;                       // pixels drawn per side
constexpr double kSwfMaxDeviceTextPixels = 4096;              // device-font text height
constexpr std::size_t kSwfMaxActionTagsPerMovie = 1u << 16;   // DoAction / DoInitAction tags
constexpr std::size_t kSwfMaxButtonRecords = 1024;            // records or actions per button
constexpr int kSwfMaxCallDepth = 64;                          // nested script calls
constexpr std::size_t kSwfMaxScriptStack = 1u << 16;          // values on the stack
constexpr std::size_t kSwfMaxScriptString = 1u << 20;         // bytes in one string value
constexpr std::size_t kSwfMaxArrayLength = 1u << 16;          // elements a script may create
constexpr std::size_t kSwfSnapshotObjectBudget = 1u << 20;    // objects kept in all snapshots
// Actions run in one tick. The fuzz build lowers it (TELVO_SWF_SCRIPT_BUDGET): a runaway script
// then costs each input milliseconds instead of a second, and still runs into the limit.
#ifdef TELVO_SWF_SCRIPT_BUDGET
constexpr std::size_t kSwfScriptBudgetPerTick = TELVO_SWF_SCRIPT_BUDGET;
#else
constexpr std::size_t kSwfScriptBudgetPerTick = 200000;
#endif

// Embedded video.
constexpr std::size_t kSwfMaxVideoBytesPerStream = 64u << 20;  // compressed packets kept
constexpr std::size_t kSwfVideoCacheBytes = 96u << 20;         // decoded pictures kept

// Sound.
constexpr std::size_t kSwfMaxSoundBytes = 64u << 20;       // compressed stream sound kept
constexpr std::size_t kSwfMaxEventSoundBytes = 64u << 20;  // compressed event sounds kept
// Decoded sound is 44.1 kHz stereo 16-bit: this many bytes (about 12 minutes) per sound.
constexpr std::size_t kSwfMaxDecodedSoundBytes = 128u << 20;
// A decoding that gives nothing for this long is given up, with what it gave.
constexpr int kSwfStalledDecodeSeconds = 10;
constexpr std::size_t kSwfMaxSoundStartsPerFrame = 64;  // StartSound tags kept per frame
constexpr std::size_t kSwfMaxEventVoices = 32;          // event sounds heard at once
constexpr std::size_t kSwfMaxClipStreamVoices = 32;     // clips' stream sounds heard at once
