#include "platform/InstanceServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/InstanceFolder.h"
#include "platform/InstanceWire.h"

namespace {
constexpr int kBacklog = 16;
}

InstanceServer::InstanceServer(InstanceLock lock, PathHandler handler, Bounds bounds)
    : m_lock(std::move(lock)),
      m_handler(std::move(handler)),
      m_bounds(bounds),
      m_uid(geteuid()),
      m_socketPath(InstanceSocketPath(m_lock.Folder())) {}

bool InstanceServer::Start(std::string* why) {
    auto fail = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (IsListening()) return true;
    if (!m_lock.IsHeld()) return fail("the player lock is not held");
    sockaddr_un address;
    if (!MakeInstanceAddress(m_socketPath, &address)) {
        return fail(m_socketPath + ": too long for a local socket address");
    }
    InstanceFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.IsOpen()) return fail(std::string("socket: ") + std::strerror(errno));
    if (unlink(m_socketPath.c_str()) != 0 && errno != ENOENT) {
        return fail(m_socketPath + ": cannot remove: " + std::strerror(errno));
    }
    if (bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return fail(m_socketPath + ": bind: " + std::strerror(errno));
    }
    // The folder already keeps other users out; the mode says the same on the socket itself.
    if (chmod(m_socketPath.c_str(), 0600) != 0 || listen(listener.Get(), kBacklog) != 0) {
        const std::string error = std::strerror(errno);
        unlink(m_socketPath.c_str());
        return fail(m_socketPath + ": " + error);
    }
    InstanceFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.IsOpen()) {
        unlink(m_socketPath.c_str());
        return fail(std::string("eventfd: ") + std::strerror(errno));
    }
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

void InstanceServer::Stop() {
    if (m_thread.joinable()) {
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
    for (;;) {
        pollfd fds[2] = {{m_listen.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        InstanceFd peer(accept4(m_listen.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (peer.IsOpen()) {
            ServePeer(peer.Get());
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors or memory: the waiting peer stays queued; retrying at once would
            // only spin.
            WaitForWake(std::chrono::milliseconds(100));
        }
    }
}

void InstanceServer::ServePeer(int peer) {
    if (!PeerRunsAs(peer, m_uid)) return;
    std::string path;
    const InstanceDeadline deadline = std::chrono::steady_clock::now() + m_bounds.peerWait;
    if (ReceiveHandoff(peer, deadline, m_wake.Get(), &path) != HandoffReceive::Received) return;
    m_handler(path);
    const unsigned char reply = kHandoffHandled;
    // One byte always fits the empty send buffer of a fresh connection; a peer that already left
    // only loses its answer.
    send(peer, &reply, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void InstanceServer::WaitForWake(std::chrono::milliseconds most) {
    pollfd wake = {m_wake.Get(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(most.count()));
}
