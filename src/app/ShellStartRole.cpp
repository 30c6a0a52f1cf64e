#include "app/ShellStartRole.h"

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
            if (decision.why.empty()) decision.why = folder + ": cannot take the player lock";
            break;
    }
    return decision;
}

HandOverOutcome HandOverFirstArgument(const std::vector<std::string>& arguments,
                                      const std::string& folder, HandoffBounds bounds) {
    if (arguments.empty()) return HandOverOutcome::NothingToSend;
    switch (SendToRunningInstance(arguments.front(), folder, bounds)) {
        case HandoffResult::Delivered:
            return HandOverOutcome::Delivered;
        case HandoffResult::NoPlayer:
            return HandOverOutcome::NoPlayer;
        case HandoffResult::Failed:
            break;
    }
    return HandOverOutcome::Failed;
}
