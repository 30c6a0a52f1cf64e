#pragma once
// What one start of the program becomes: the player (holding the per-user player lock), a
// player that a later start cannot reach, or a later start that hands its file to the player
// already running. POSIX, no window; any thread, though the program decides on its GUI thread.

#include <string>
#include <vector>

#include "platform/InstanceClient.h"
#include "platform/InstanceLock.h"

enum class StartRole {
    Player,       // took the lock: opens the window and listens for later starts
    PlayerAlone,  // the lock could not even be tried (unsafe or unusable folder): plays anyway
    HandOver,     // another player holds the lock: pass the file on and exit
};

struct StartDecision {
    StartRole role = StartRole::PlayerAlone;
    InstanceLock lock;  // held when role is Player
    std::string why;    // PlayerAlone: why later starts will not find this player
};

// Tries the player lock in `folder` once, without waiting.
StartDecision DecideStartRole(const std::string& folder);

enum class HandOverOutcome {
    NothingToSend,  // no argument: the running player is not even contacted
    Delivered,
    NoPlayer,  // nobody listens yet (the player is still starting): the file is opened nowhere
    Failed,
};

// A later start's whole job: sends the first of `arguments` (the command line without the
// program's name; any further ones are ignored) to the player listening in `folder` and waits
// for it to be handled.
HandOverOutcome HandOverFirstArgument(const std::vector<std::string>& arguments,
                                      const std::string& folder, HandoffBounds bounds = {});
