#pragma once
// The player's side of the single-instance handoff: listens on the per-user socket in the
// instance folder on a background thread and hands each path a later start sends to a handler.
//
// The player first takes the InstanceLock (a HeldByAnotherPlayer outcome means this start is not
// the player and should use SendToRunningInstance), then starts the server with the lock, which
// it keeps until Stop. Until Start, later starts find nobody listening and give up, as they do
// while a player's window is still coming up.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/InstanceFd.h"
#include "platform/InstanceLock.h"

class InstanceServer {
  public:
    // Runs on the server thread, once per well-formed message with an absolute path from a peer
    // of our own uid, with the UTF-8 path. It should only queue the path (the GUI opens it on its
    // own thread later): the sender's reply follows its return, and other peers wait while it
    // runs. It must not throw.
    using PathHandler = std::function<void(const std::string& path)>;

    struct Bounds {
        // Longest wait for one peer's whole message; a peer that sends nothing is dropped then.
        // Peers are read side by side (up to 32 at a time), so a slow one holds up no other.
        std::chrono::milliseconds peerWait{2000};
    };

    InstanceServer(InstanceLock lock, PathHandler handler, Bounds bounds);
    InstanceServer(InstanceLock lock, PathHandler handler)
        : InstanceServer(std::move(lock), std::move(handler), Bounds{}) {}
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    // Replaces a stale socket left by a crashed player (the lock proves nobody listens on it),
    // binds it with mode 0600 and starts the thread. False with *why when the lock is not held,
    // the socket path is too long or the socket cannot be made; the lock stays held then.
    bool Start(std::string* why = nullptr);

    // Ends the thread (a peer being read is abandoned), closes and removes the socket, then
    // releases the lock, in that order so a new player never loses its socket to us. Call from
    // any thread but the server's own (not from the handler). Safe to call twice.
    void Stop();

    bool IsListening() const { return m_thread.joinable(); }
    const std::string& SocketPath() const { return m_socketPath; }

  private:
    struct Peer;
    void Serve();
    void AcceptPeers(std::vector<Peer>& peers);
    // Takes what the peer sent; false when it is done with (answered, garbled, gone, timed out).
    bool ReadFromPeer(Peer& peer);
    void WaitForWake(std::chrono::milliseconds most);

    InstanceLock m_lock;
    PathHandler m_handler;
    Bounds m_bounds;
    uid_t m_uid;
    std::string m_socketPath;
    InstanceFd m_listen;
    InstanceFd m_wake;  // eventfd: Stop writes it, every wait of the thread also watches it
    std::thread m_thread;
};
