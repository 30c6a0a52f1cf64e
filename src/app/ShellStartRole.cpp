/*
 * Settles what one start becomes from a single try at the player lock, and sends the file for a
 * start that found the lock taken. The two functions share no state: the second never looks at the
 * lock, only at whether a player answers in the folder it is given.
 */
#include "app/ShellStartRole.h"

#include <thread>

namespace {
constexpr std::chrono::milliseconds kListenRetry{100};
}

StartDecision DecideStartRole(const std::string& folder) {
    StartDecision decision;
    switch (InstanceLock::Take(folder, &decision.lock, &decision.why)) {
        case InstanceLock::Outcome::Taken:
            decision.role = StartRole::Player;
            decision.why.clear();
            break;
        case InstanceLock::Outcome::HeldByAnotherPlayer:
            decision.role = StartRole::HandOver;
            decision.why.clear();
            break;
        case InstanceLock::Outcome::Failed:
            decision.role = StartRole::PlayerAlone;
            // PlayerAlone thus comes with a reason even when Take gives none.
            if (decision.why.empty()) decision.why = folder + ": cannot take the player lock";
            break;
    }
    return decision;
}

HandOverOutcome HandOverFirstArgument(const std::vector<std::string>& arguments,
                                      const std::string& folder, HandoffBounds bounds,
                                      std::chrono::milliseconds listenWait) {
    if (arguments.empty()) return HandOverOutcome::NothingToSend;
    // A steady clock keeps changes of the system time from shortening or stretching the wait.
    const auto giveUp = std::chrono::steady_clock::now() + listenWait;
    for (;;) {
        switch (SendToRunningInstance(arguments.front(), folder, bounds)) {
            case HandoffResult::Delivered:
                return HandOverOutcome::Delivered;
            case HandoffResult::Refused:
                return HandOverOutcome::Refused;
            case HandoffResult::Failed:
                return HandOverOutcome::Failed;
            // The one result worth another try: break leaves the switch, not the loop.
            case HandoffResult::NoPlayer:
                break;
        }
        // The lock's holder is still bringing its window up, or has just ended; either way a
        // listener may appear in a moment.
        if (std::chrono::steady_clock::now() >= giveUp) return HandOverOutcome::NoPlayer;
        // The deadline is checked after each try, so a listenWait of 0 still sends once. With 250
        // ms and instant answers, tries fall at about 0, 100, 200 and 300 ms.
        std::this_thread::sleep_for(kListenRetry);
    }
}
