/*
 * Receives paths from later starts on a thread of its own and gives each complete one to the
 * handler. Start needs the player lock, then sets up the socket, the wake eventfd and the thread;
 * Serve polls them and keeps the peers in a local list, so that list needs no mutex. The handler
 * runs on the serving thread before the answer is sent, so while it works other peers wait, and so
 * does Stop, which joins the thread.
 */
#include "platform/InstanceServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/InstanceFolder.h"
#include "platform/InstanceWire.h"

namespace {

constexpr int kBacklog = 16;
// Connections read at once. More wait in the listen queue until one is done or its time is up,
// so a crowd of silent peers delays a real start by at most one peer wait.
constexpr std::size_t kMaxPeers = 32;

// Rounded up so that poll does not return just before the deadline and spin: 0.3 ms left gives 1.
// A passed deadline gives 0; more than a minute is cut to 60000, after which Serve simply polls
// again.
int MillisecondsUntil(InstanceDeadline deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

}  // namespace

// One accepted connection with the message read so far. The deadline is set on accepting, and
// later bytes do not move it.
struct InstanceServer::Peer {
    InstanceFd fd;
    HandoffMessageReader reader;
    InstanceDeadline deadline;
};

// The socket path is read from m_lock, as the parameter has been moved from by then; m_lock must
// therefore be declared before m_socketPath.
InstanceServer::InstanceServer(InstanceLock lock, PathHandler handler, Bounds bounds)
    : m_lock(std::move(lock)),
      m_handler(std::move(handler)),
      m_bounds(bounds),
      m_uid(geteuid()),
      m_socketPath(InstanceSocketPath(m_lock.Folder())) {}

InstanceServer::~InstanceServer() {
    Stop();
}

bool InstanceServer::Start(std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (IsListening()) return true;
    // Stop releases the lock, so a stopped server cannot be started again.
    if (!m_lock.IsHeld()) return fail("the player lock is not held");
    sockaddr_un address;
    if (!MakeInstanceAddress(m_socketPath, &address)) {
        return fail(m_socketPath + ": too long for a local socket address");
    }
    InstanceFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.IsOpen()) return fail(std::string("socket: ") + std::strerror(errno));
    // bind refuses a path that exists, even a socket file left by a crashed player. Holding the
    // lock is what allows the removal: no other lock holder can be listening there.
    if (unlink(m_socketPath.c_str()) != 0 && errno != ENOENT) {
        return fail(m_socketPath + ": cannot remove: " + std::strerror(errno));
    }
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return fail(m_socketPath + ": bind: " + std::strerror(errno));
    }
    // The folder already keeps other users out; the mode says the same on the socket itself.
    if (chmod(m_socketPath.c_str(), 0600) != 0 || listen(listener.Get(), kBacklog) != 0) {
        // Read before unlink, which may overwrite errno.
        const std::string error = std::strerror(errno);
        unlink(m_socketPath.c_str());
        return fail(m_socketPath + ": " + error);
    }
    InstanceFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.IsOpen()) {
        unlink(m_socketPath.c_str());
        return fail(std::string("eventfd: ") + std::strerror(errno));
    }
    // Both must be in place before the thread starts, because Serve uses them right away.
    m_listen = std::move(listener);
    m_wake = std::move(wake);
    try {
        m_thread = std::thread(&InstanceServer::Serve, this);
    } catch (const std::system_error& error) {
        m_listen.Reset();
        m_wake.Reset();
        unlink(m_socketPath.c_str());
        return fail(std::string("thread: ") + error.what());
    }
    return true;
}

// The order matters: the thread is joined before the descriptors it polls are closed, and the lock
// goes last, so that the unlink cannot remove the socket file of a next player. A second call
// finds nothing left to do.
void InstanceServer::Stop() {
    if (m_thread.joinable()) {
        // An eventfd takes an 8-byte integer. Nobody reads it back, so it stays readable and ends
        // both the poll in Serve and a WaitForWake.
        const std::uint64_t one = 1;
        while (write(m_wake.Get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_listen.IsOpen()) {
        m_listen.Reset();
        unlink(m_socketPath.c_str());
    }
    m_wake.Reset();
    m_lock.Release();
}

void InstanceServer::Serve() {
    std::vector<Peer> peers;
    std::vector<pollfd> fds;
    for (;;) {
        const bool room = peers.size() < kMaxPeers;
        // Entry 0 is the wake, entry 1 the listener, and peer i sits at 2 + i. With a full list
        // the listener asks for no events; otherwise waiting connections would make poll return at
        // once, again and again.
        fds.assign({{m_wake.Get(), POLLIN, 0}, {m_listen.Get(), short(room ? POLLIN : 0), 0}});
        // No peers: wait without limit. Otherwise the nearest deadline counts: 300 and 120 ms left
        // give 120.
        int timeout = -1;
        for (const Peer& peer : peers) {
            fds.push_back({peer.fd.Get(), POLLIN, 0});
            const int left = MillisecondsUntil(peer.deadline);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        if (poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Tested before the peers, so messages still unread when Stop is called are not handled.
        if (fds[0].revents != 0) return;
        if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) return;

        // Peers first: their entries in fds follow the order of peers, which accepting changes.
        const auto now = std::chrono::steady_clock::now();
        std::vector<Peer> kept;
        kept.reserve(peers.size());
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Peer& peer = peers[i];
            const bool ready = fds[2 + i].revents != 0;
            // A peer with data is read even if its time has just run out, so a whole message
            // already waiting still counts.
            if ((ready && ReadFromPeer(peer)) || (!ready && now < peer.deadline)) {
                kept.push_back(std::move(peer));
            }
        }
        // Destroys the old list, which closes the connections that were not kept.
        peers = std::move(kept);

        if ((fds[1].revents & POLLIN) != 0) AcceptPeers(peers);
    }
}

void InstanceServer::AcceptPeers(std::vector<Peer>& peers) {
    while (peers.size() < kMaxPeers) {
        InstanceFd fd(accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.IsOpen()) {
            if (errno == EINTR) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory: the waiting peer stays queued; retrying at once
                // would only spin.
                WaitForWake(std::chrono::milliseconds(100));
            }
            return;
        }
        // Another user's connection is closed here by its InstanceFd, without an answer or a place
        // in the list.
        if (!PeerRunsAs(fd.Get(), m_uid)) continue;
        peers.push_back(
            Peer{std::move(fd), {}, std::chrono::steady_clock::now() + m_bounds.peerWait});
    }
}

// Returns whether to keep the peer: true only when the data has run out, the message is incomplete
// and time remains.
bool InstanceServer::ReadFromPeer(Peer& peer) {
    char buffer[1024];
    for (;;) {
        const ssize_t got = recv(peer.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return std::chrono::steady_clock::now() < peer.deadline;
        }
        if (got <= 0) return false;  // closed before the message was whole, or an error
        peer.reader.Feed(buffer, static_cast<std::size_t>(got));
        switch (peer.reader.GetState()) {
            case HandoffMessageReader::State::NeedMore:
                continue;
            case HandoffMessageReader::State::Garbled:
                return false;
            case HandoffMessageReader::State::Complete: {
                m_handler(peer.reader.Path());
                const unsigned char reply = kHandoffHandled;
                // One byte always fits the empty send buffer of a fresh connection; a peer that
                // already left only loses its answer.
                send(peer.fd.Get(), &reply, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
                // Dropped after success too: a connection carries one message.
                return false;
            }
        }
    }
}

void InstanceServer::WaitForWake(std::chrono::milliseconds most) {
    pollfd wake = {m_wake.Get(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(most.count()));
}
