#pragma once
// A key as the toolkit reports it (wx key code, the character it types, Shift) as a movie sees
// it (SwfKey): the code Key.getCode reports, the character Key.getAscii reports and the number
// key conditions name it by. Keys a movie cannot see come out with code 0. Any thread.

#include "media/swf/SwfKeys.h"

SwfKey SwfKeyFromToolkit(int keyCode, int character, bool shift);
