#pragma once
// A later start's side of the single-instance handoff: passes its first argument to the running
// player over the per-user socket and waits until the player has handled it. POSIX; any thread;
// blocks the caller for at most the bounds below.

#include <chrono>
#include <string>

#include "platform/InstanceFolder.h"

enum class HandoffResult {
    Delivered,  // the player handled the path and said so
    NoPlayer,   // nobody listens (no player, or one still starting): the start just exits
    Failed,     // refused folder, foreign listener, garbled or missing answer, timeout
    Refused,    // a path the player would refuse (empty, not UTF-8, too long): not sent
};

struct HandoffBounds {
    // Longest wait for room in the player's queue of connections.
    std::chrono::milliseconds connect{1000};
    // Longest wait from sending until the player's answer; it answers once it has read and
    // checked the message, before it opens the file.
    std::chrono::milliseconds reply{3000};
};

// The path as the player receives it: a relative `argument` joined to `cwd` (the sender's
// working folder, which the player does not share), an absolute one unchanged. An argument the
// player would refuse (not UTF-8, over 4096 bytes) becomes the empty path, which is never sent.
std::string HandoffPathFor(const std::string& argument, const std::string& cwd);

// Sends HandoffPathFor(argument, current folder) to the player listening in `folder`. The folder
// must pass OpenInstanceFolder (a missing one means NoPlayer), and the listener must run as our
// uid, so a path is never given to another user's process.
HandoffResult SendToRunningInstance(const std::string& argument,
                                    const std::string& folder = DefaultInstanceFolder(),
                                    HandoffBounds bounds = {});
