#pragma once
// What a real audience writes: user ids and short reactions, drawn from a seeded source.

#include <string>

#include "SplitMix.h"

// A 27-character id of letters, digits, '-' and '_', like the service's anonymous ids.
std::string MakeUserId(SplitMix& random);

// A laugh, a clap or a short reaction in Japanese or ASCII; short texts repeat a lot, as in
// real files.
std::string MakeShortReaction(SplitMix& random);

// A repeated-character laugh or clap of random length ("ｗｗｗｗ", "88888").
std::string MakeRepeatedLaugh(SplitMix& random);
