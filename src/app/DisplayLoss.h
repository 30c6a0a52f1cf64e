#pragma once
// When the X server goes away under the player (the session ended, a remote display was lost)
// the toolkit ends the program with status 1 and, in the Debian build, without a word. The user
// who started it from a terminal gets one line on stderr saying what happened instead; there is
// no display left for a box. Nothing is saved then: the settings file stays as it was.

// The status the player ends with when its display is lost.
constexpr int kExitDisplayLost = 1;

// Call once on the GUI thread after the toolkit is up; does nothing when it is not on X11.
void SayWhenTheDisplayGoesAway();
