/*
 * Makes one attempt, with no retries, to pass a path to the listening player. The argument is made
 * absolute and checked first, then the folder; after that the socket is connected and the
 * listener's uid compared, and only then are the message sent and a one-byte answer awaited. A
 * step that fails returns at once, and InstanceFd closes the socket on each of those returns.
 */
#include "platform/InstanceClient.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/InstanceFd.h"
#include "platform/InstanceWire.h"

namespace {

// Empty when getcwd fails; HandoffPathFor then leaves a relative argument unjoined.
std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// Splits the count into whole seconds and a rest: 1500 ms becomes tv_sec 1 and tv_usec 500000.
timeval ToTimeval(std::chrono::milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;  // zero would mean "wait forever"
    return tv;
}

}  // namespace

std::string HandoffPathFor(const std::string& argument, const std::string& cwd) {
    std::string path = argument;
    if (!argument.empty() && argument[0] != '/' && !cwd.empty()) {
        // The join is plain text: "/home/u" and "../a" give "/home/u/../a". The root folder
        // already ends in '/', so it gets no second one.
        path = cwd.back() == '/' ? cwd + argument : cwd + "/" + argument;
    }
    return IsValidHandoffPath(path) ? path : std::string();
}

HandoffResult SendToRunningInstance(const std::string& argument, const std::string& folder,
                                    HandoffBounds bounds) {
    const std::string path = HandoffPathFor(argument, CurrentFolder());
    if (!IsAcceptedHandoffPath(path)) return HandoffResult::Refused;
    switch (OpenInstanceFolder(folder, false, nullptr, nullptr)) {
        case InstanceFolderState::Ready:
            break;
        case InstanceFolderState::Missing:
            return HandoffResult::NoPlayer;
        case InstanceFolderState::Refused:
            return HandoffResult::Failed;
    }
    sockaddr_un address;
    if (!MakeInstanceAddress(InstanceSocketPath(folder), &address)) return HandoffResult::Failed;
    InstanceFd socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socketFd.IsOpen()) return HandoffResult::Failed;

    // A blocking connect waits for room in a full queue only as long as the send timeout.
    const timeval connectWait = ToTimeval(bounds.connect);
    setsockopt(socketFd.Get(), SOL_SOCKET, SO_SNDTIMEO, &connectWait, sizeof connectWait);
    if (connect(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // ENOENT: no socket; ECONNREFUSED: a crashed player's socket file nobody listens on.
        return errno == ENOENT || errno == ECONNREFUSED ? HandoffResult::NoPlayer
                                                        : HandoffResult::Failed;
    }
    if (!PeerRunsAs(socketFd.Get(), geteuid())) return HandoffResult::Failed;
    // The connect needed a blocking socket for its send timeout; from here on the deadline bounds
    // the exchange instead.
    const int flags = fcntl(socketFd.Get(), F_GETFL);
    if (flags < 0 || fcntl(socketFd.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return HandoffResult::Failed;
    }

    const std::string message = EncodeHandoff(path);
    // One deadline covers both directions: with 3000 ms, a send that takes 1000 leaves 2000 for
    // the answer.
    const InstanceDeadline deadline = std::chrono::steady_clock::now() + bounds.reply;
    if (SendExactly(socketFd.Get(), message.data(), message.size(), deadline) !=
        TransferOutcome::Done) {
        return HandoffResult::Failed;
    }
    unsigned char reply = 0;
    if (ReceiveExactly(socketFd.Get(), &reply, 1, deadline, -1) != TransferOutcome::Done ||
        reply != kHandoffHandled) {
        return HandoffResult::Failed;
    }
    return HandoffResult::Delivered;
}
