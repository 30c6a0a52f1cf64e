#pragma once
// What one start of the program becomes: the player (holding the per-user player lock), a
// player that a later start cannot reach, or a later start that hands its file to the player
// already running. POSIX, no window; any thread, though the program decides on its GUI thread.

#include <chrono>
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

// How long a later start waits for a starting player to listen.
constexpr std::chrono::milliseconds kPlayerStartWait{10000};

enum class HandOverOutcome {
    NothingToSend,  // no argument: the running player is not even contacted
    Delivered,
    NoPlayer,  // nobody listened within the wait: the file is opened nowhere
    Refused,   // the argument is no path the player could take (not UTF-8, too long): not sent
    Failed,
};

// A later start's whole job: sends the first of `arguments` (the command line without the
// program's name; any further ones are ignored) to the player listening in `folder` and waits
// for it to be taken. A player that holds the lock but does not listen yet (its window is still
// coming up) is asked again every 100 ms for up to listenWait.
HandOverOutcome HandOverFirstArgument(const std::vector<std::string>& arguments,
                                      const std::string& folder, HandoffBounds bounds = {},
                                      std::chrono::milliseconds listenWait = kPlayerStartWait);
