#pragma once
// The words the player shows when a video does not open: the message box's text and the status
// line's, in the interface's language. Pure; any thread.

#include <string>

// A text (UTF-8) in the interface's language; the texts here are the Japanese originals.
using TranslateText = std::string (*)(const char* text);

#include "media/MediaOpenFailure.h"

// translate null: the originals. Several lines for the message box: what went wrong, what can be
// done when we know (the package to install), then the path, its middle elided when it is long.
std::string OpenFailureMessage(const MediaOpenFailure& failure, const std::string& utf8Path,
                               TranslateText translate = nullptr);

// One short line for the status line.
std::string OpenFailureStatus(const MediaOpenFailure& failure, TranslateText translate = nullptr);

// utf8 cut to at most maxCharacters characters by replacing its middle with "…"; a path's start
// and its file name stay readable. Never splits a UTF-8 sequence.
std::string ElideMiddle(const std::string& utf8, std::size_t maxCharacters);
