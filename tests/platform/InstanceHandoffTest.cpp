#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "platform/InstanceClient.h"
#include "platform/InstanceFolder.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceServer.h"
#include "platform/InstanceWire.h"

using namespace std::chrono_literals;

namespace {

std::size_t OpenFdCount() {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// Paths the player was handed, in order.
class PathLog {
  public:
    InstanceServer::PathHandler Handler() {
        return [this](const std::string& path) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_paths.push_back(path);
        };
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_paths;
    }

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

std::unique_ptr<InstanceServer> StartPlayer(const std::string& folder,
                                            InstanceServer::PathHandler handler,
                                            InstanceServer::Bounds bounds = {}) {
    InstanceLock lock;
    std::string why;
    EXPECT_EQ(InstanceLock::Take(folder, &lock, &why), InstanceLock::Outcome::Taken) << why;
    auto server = std::make_unique<InstanceServer>(std::move(lock), std::move(handler), bounds);
    EXPECT_TRUE(server->Start(&why)) << why;
    return server;
}

// A peer that speaks the socket directly, to send what a well-behaved sender never would.
class RawPeer {
  public:
    explicit RawPeer(const std::string& socketPath) {
        sockaddr_un address;
        if (!MakeInstanceAddress(socketPath, &address)) return;
        m_fd = InstanceFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connect(m_fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            m_fd.Reset();
        }
    }
    bool IsConnected() const { return m_fd.IsOpen(); }
    void Send(const std::string& bytes) {
        ASSERT_EQ(send(m_fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void FinishSending() { shutdown(m_fd.Get(), SHUT_WR); }

    enum class Ending { Answered, ClosedWithoutAnswer, StillOpen };
    // What the player did with this connection within `wait`.
    Ending Await(std::chrono::milliseconds wait) {
        fcntl(m_fd.Get(), F_SETFL, fcntl(m_fd.Get(), F_GETFL) | O_NONBLOCK);
        unsigned char reply = 0;
        switch (
            ReceiveExactly(m_fd.Get(), &reply, 1, std::chrono::steady_clock::now() + wait, -1)) {
            case TransferOutcome::Done:
                return reply == kHandoffHandled ? Ending::Answered : Ending::ClosedWithoutAnswer;
            case TransferOutcome::TimedOut:
                return Ending::StillOpen;
            default:  // EOF, or a reset when the player closed with our bytes unread
                return Ending::ClosedWithoutAnswer;
        }
    }

  private:
    InstanceFd m_fd;
};

constexpr HandoffBounds kTestBounds{1000ms, 3000ms};

class InstanceHandoff : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(m_scratch.Path().empty()); }
    std::string Folder() const { return m_scratch.Path() + "/run"; }

    ScratchFolder m_scratch;
    PathLog m_log;
};

}  // namespace

TEST_F(InstanceHandoff, DeliversPathsAndAnswersAfterTheyAreHandled) {
    // A handler that takes its time, as the GUI does: an answer sent before it returned would
    // reach the sender while the path is not yet recorded.
    auto server = StartPlayer(Folder(), [record = m_log.Handler()](const std::string& path) {
        std::this_thread::sleep_for(10ms);
        record(path);
    });
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string longest = "/" + std::string(kMaxHandoffPathBytes - 1, 'a');
    struct Case {
        std::string argument, received;
    } cases[] = {
        {"/home/user/My Videos/clip one.mp4", "/home/user/My Videos/clip one.mp4"},
        {"/動画/テスト 動画.flv", "/動画/テスト 動画.flv"},
        {"相対 フォルダ/clip.mp4", std::string(cwd) + "/相対 フォルダ/clip.mp4"},
        {longest, longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.substr(0, 60));
        ASSERT_EQ(SendToRunningInstance(c.argument, Folder(), kTestBounds),
                  HandoffResult::Delivered);
        // The answer comes after the handler returned, so the path is there already.
        const std::vector<std::string> paths = m_log.Paths();
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.back(), c.received);
    }
    EXPECT_EQ(m_log.Paths().size(), std::size(cases));
    // Names the player could not take are not sent: the sender learns it at once.
    for (const std::string& refused : {std::string(), std::string("/v/\xFF.mp4")}) {
        EXPECT_EQ(SendToRunningInstance(refused, Folder(), kTestBounds), HandoffResult::Refused);
    }
    EXPECT_EQ(m_log.Paths().size(), std::size(cases));
    struct stat st {};
    ASSERT_EQ(lstat(server->SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(InstanceHandoff, DropsGarbledMessagesAndKeepsServing) {
    auto server = StartPlayer(Folder(), m_log.Handler());
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"count one over the bound", EncodeHandoff(std::string(kMaxHandoffPathBytes + 1, 'a'))},
        {"count 0xFFFFFFFF", std::string("\xFF\xFF\xFF\xFF/abc", 8)},
        {"invalid byte", EncodeHandoff("/v/\xFF.mp4")},
        {"overlong slash", EncodeHandoff("/v/\xC0\xAF"
                                         "etc/passwd")},
        {"UTF-16 surrogate", EncodeHandoff("/v/\xED\xA0\x80.mp4")},
        {"embedded NUL", EncodeHandoff(std::string("/v/a.mp4\0.swf", 13))},
        {"payload shorter than its count", std::string("\x00\x00\x00\x0A/v/a", 8)},
        {"half a count", std::string("\x00\x00", 2)},
        // The player's working folder is not the sender's: a relative path would open the wrong
        // file, so only absolute ones are taken.
        {"relative path", EncodeHandoff("videos/a.mp4")},
        {"empty path", EncodeHandoff("")},
        {"nothing at all", ""},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(server->SocketPath());
        ASSERT_TRUE(peer.IsConnected());
        peer.Send(c.bytes);
        peer.FinishSending();
        EXPECT_EQ(peer.Await(2000ms), RawPeer::Ending::ClosedWithoutAnswer);

        const std::string good = std::string("/after ") + c.name + ".mp4";
        EXPECT_EQ(SendToRunningInstance(good, Folder(), kTestBounds), HandoffResult::Delivered);
        expected.push_back(good);
    }
    EXPECT_EQ(m_log.Paths(), expected);
}

TEST_F(InstanceHandoff, SilentAndStalledPeersAreDroppedAfterTheBound) {
    auto server = StartPlayer(Folder(), m_log.Handler(), InstanceServer::Bounds{150ms});
    RawPeer silent(server->SocketPath());
    RawPeer stalled(server->SocketPath());
    ASSERT_TRUE(silent.IsConnected());
    ASSERT_TRUE(stalled.IsConnected());
    stalled.Send(std::string("\x00\x00\x00\x10/half", 9));
    // Both keep their connections open; the player serves the next start beside them and drops
    // them once their bound has passed.
    EXPECT_EQ(SendToRunningInstance("/next.mp4", Folder(), kTestBounds), HandoffResult::Delivered);
    EXPECT_EQ(m_log.Paths(), std::vector<std::string>{"/next.mp4"});
    EXPECT_EQ(silent.Await(1000ms), RawPeer::Ending::ClosedWithoutAnswer);
    EXPECT_EQ(stalled.Await(1000ms), RawPeer::Ending::ClosedWithoutAnswer);
}

TEST_F(InstanceHandoff, ACrowdOfSlowPeersDoesNotHoldUpARealStart) {
    // The default bound: each slow peer may keep its connection for 2 s.
    auto server = StartPlayer(Folder(), m_log.Handler());
    std::vector<std::unique_ptr<RawPeer>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawPeer>(server->SocketPath()));
        ASSERT_TRUE(slow.back()->IsConnected());
        if (i % 2 == 0) slow.back()->Send(std::string("\x00\x00\x00\x10/sl", 7));
    }
    // Served one after the other, this start would wait 20 x 2 s; its own bound is 500 ms.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(SendToRunningInstance("/real.mp4", Folder(), HandoffBounds{1000ms, 500ms}),
              HandoffResult::Delivered);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    EXPECT_EQ(m_log.Paths(), std::vector<std::string>{"/real.mp4"});
    for (auto& peer : slow) EXPECT_EQ(peer->Await(3000ms), RawPeer::Ending::ClosedWithoutAnswer);
}

TEST_F(InstanceHandoff, SenderGivesUpWhenThePlayerDoesNotAnswerInTime) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto server = StartPlayer(Folder(), [&](const std::string& path) {
        if (path == "/slow.mp4") released.wait();
        m_log.Handler()(path);
    });
    EXPECT_EQ(SendToRunningInstance("/slow.mp4", Folder(), HandoffBounds{1000ms, 200ms}),
              HandoffResult::Failed);
    release.set_value();
    // Answering a sender that already left must not hurt the player.
    EXPECT_EQ(SendToRunningInstance("/next.mp4", Folder(), kTestBounds), HandoffResult::Delivered);
    EXPECT_EQ(m_log.Paths(), (std::vector<std::string>{"/slow.mp4", "/next.mp4"}));
}

TEST_F(InstanceHandoff, NobodyListeningMeansNoPlayer) {
    // No folder yet.
    EXPECT_EQ(SendToRunningInstance("/a.mp4", Folder(), kTestBounds), HandoffResult::NoPlayer);
    // A player that holds the lock but does not listen yet (its window is still coming up).
    InstanceLock lock;
    ASSERT_EQ(InstanceLock::Take(Folder(), &lock), InstanceLock::Outcome::Taken);
    EXPECT_EQ(SendToRunningInstance("/a.mp4", Folder(), kTestBounds), HandoffResult::NoPlayer);
}

TEST_F(InstanceHandoff, RefusedFolderIsNeverUsed) {
    ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0755), 0);
    InstanceLock lock;
    std::string why;
    EXPECT_EQ(InstanceLock::Take(Folder(), &lock, &why), InstanceLock::Outcome::Failed);
    EXPECT_NE(why.find(Folder()), std::string::npos) << why;
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));  // no lock file left in a shared folder
    EXPECT_EQ(SendToRunningInstance("/a.mp4", Folder(), kTestBounds), HandoffResult::Failed);
}

TEST_F(InstanceHandoff, SocketPathBeyondTheAddressLimitFailsCleanly) {
    // A private folder whose socket path needs more than 108 bytes.
    std::string folder = m_scratch.Path();
    while (InstanceSocketPath(folder).size() < 120) {
        folder += "/deeper-folder";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    const std::size_t fdsBefore = OpenFdCount();
    {
        InstanceLock lock;
        ASSERT_EQ(InstanceLock::Take(folder, &lock), InstanceLock::Outcome::Taken);
        InstanceServer server(std::move(lock), m_log.Handler());
        std::string why;
        EXPECT_FALSE(server.Start(&why));
        EXPECT_NE(why.find("too long"), std::string::npos) << why;
        EXPECT_FALSE(server.IsListening());
        EXPECT_EQ(SendToRunningInstance("/a.mp4", folder, kTestBounds), HandoffResult::Failed);
    }
    EXPECT_EQ(OpenFdCount(), fdsBefore);
}

TEST_F(InstanceHandoff, ConcurrentStartsYieldExactlyOnePlayer) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A fresh folder each round, so the two starts also race to create it.
        const std::string folder = m_scratch.Path() + "/round" + std::to_string(round);
        int go[2], results[2], release[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                close(results[0]);
                close(release[1]);
                char byte;
                (void)!read(go[0], &byte, 1);  // both wake when the parent closes `go`
                InstanceLock lock;
                const InstanceLock::Outcome outcome = InstanceLock::Take(folder, &lock);
                const char report = outcome == InstanceLock::Outcome::Taken                 ? 'T'
                                    : outcome == InstanceLock::Outcome::HeldByAnotherPlayer ? 'H'
                                                                                            : 'F';
                (void)!write(results[1], &report, 1);
                (void)!read(release[0], &byte, 1);  // hold the lock until the parent has counted
                _exit(0);
            }
        }
        close(go[0]);
        close(results[1]);
        close(release[0]);
        close(go[1]);
        std::string reports;
        char byte;
        while (reports.size() < 2 && read(results[0], &byte, 1) == 1) reports += byte;
        close(release[1]);
        close(results[0]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_TRUE(reports == "TH" || reports == "HT") << reports;
    }
}

TEST_F(InstanceHandoff, CrashedPlayersSocketDoesNotBlockTheNext) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t crashed = fork();
    ASSERT_GE(crashed, 0);
    if (crashed == 0) {
        close(ready[0]);
        InstanceLock lock;
        if (InstanceLock::Take(Folder(), &lock) != InstanceLock::Outcome::Taken) _exit(1);
        InstanceServer server(std::move(lock), [](const std::string&) {});
        if (!server.Start()) _exit(2);
        (void)!write(ready[1], "R", 1);
        for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(crashed, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(crashed, &status, 0), crashed);

    struct stat st {};
    ASSERT_EQ(lstat(InstanceSocketPath(Folder()).c_str(), &st), 0);
    ASSERT_TRUE(S_ISSOCK(st.st_mode));  // the socket file outlived its player
    EXPECT_EQ(SendToRunningInstance("/a.mp4", Folder(), kTestBounds), HandoffResult::NoPlayer);

    auto server = StartPlayer(Folder(), m_log.Handler());
    EXPECT_EQ(SendToRunningInstance("/b.mp4", Folder(), kTestBounds), HandoffResult::Delivered);
    EXPECT_EQ(m_log.Paths(), std::vector<std::string>{"/b.mp4"});
}

TEST_F(InstanceHandoff, RefusesPeersOfAnotherUser) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer under another uid (setuid to 65534)";
    }
    auto server = StartPlayer(Folder(), m_log.Handler());
    // Open the way for the other user, which the folder and socket modes normally forbid, so
    // that only the credential check stands between it and the player.
    ASSERT_EQ(chmod(m_scratch.Path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(Folder().c_str(), 0711), 0);
    ASSERT_EQ(chmod(server->SocketPath().c_str(), 0666), 0);

    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        RawPeer peer(server->SocketPath());
        if (!peer.IsConnected()) _exit(11);
        peer.Send(EncodeHandoff("/from/another/user.mp4"));
        switch (peer.Await(2000ms)) {
            case RawPeer::Ending::ClosedWithoutAnswer:
                _exit(0);
            case RawPeer::Ending::Answered:
                _exit(12);
            case RawPeer::Ending::StillOpen:
                _exit(13);
        }
        _exit(14);
    }
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: could not connect, 12: answered, "
                                         "13: left hanging";
    // Our own sender will not use a folder that others can enter, so close it again.
    EXPECT_EQ(SendToRunningInstance("/mine.mp4", Folder(), kTestBounds), HandoffResult::Failed);
    ASSERT_EQ(chmod(Folder().c_str(), 0700), 0);
    EXPECT_EQ(SendToRunningInstance("/mine.mp4", Folder(), kTestBounds), HandoffResult::Delivered);
    EXPECT_EQ(m_log.Paths(), std::vector<std::string>{"/mine.mp4"});
}

TEST(InstanceWire, PeerCredentialsNameTheConnectingUser) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    InstanceFd a(pair[0]), b(pair[1]);
    EXPECT_TRUE(PeerRunsAs(a.Get(), geteuid()));
    EXPECT_FALSE(PeerRunsAs(a.Get(), geteuid() + 1));
    EXPECT_FALSE(PeerRunsAs(-1, geteuid()));
}

TEST_F(InstanceHandoff, StopLeavesNothingBehind) {
    const std::size_t fdsBefore = OpenFdCount();
    {
        auto server = StartPlayer(Folder(), m_log.Handler());
        EXPECT_EQ(SendToRunningInstance("/one.mp4", Folder(), kTestBounds),
                  HandoffResult::Delivered);
        {
            RawPeer garbled(server->SocketPath());
            garbled.Send(EncodeHandoff("\xFF"));
            garbled.FinishSending();
            EXPECT_EQ(garbled.Await(2000ms), RawPeer::Ending::ClosedWithoutAnswer);
        }
        server->Stop();
        EXPECT_FALSE(server->IsListening());
        EXPECT_FALSE(std::filesystem::exists(server->SocketPath()));
        EXPECT_EQ(SendToRunningInstance("/two.mp4", Folder(), kTestBounds),
                  HandoffResult::NoPlayer);
        // The lock is free for the next player.
        InstanceLock next;
        EXPECT_EQ(InstanceLock::Take(Folder(), &next), InstanceLock::Outcome::Taken);
        server->Stop();  // a second Stop is harmless
    }
    // A server only destroyed, never stopped, cleans up the same way.
    { auto server = StartPlayer(Folder(), m_log.Handler()); }
    EXPECT_FALSE(std::filesystem::exists(InstanceSocketPath(Folder())));
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    EXPECT_EQ(m_log.Paths(), std::vector<std::string>{"/one.mp4"});
}

TEST_F(InstanceHandoff, StopDoesNotWaitForASilentPeer) {
    auto server = StartPlayer(Folder(), m_log.Handler(), InstanceServer::Bounds{60s});
    const std::size_t fdsBefore = OpenFdCount();
    RawPeer silent(server->SocketPath());
    ASSERT_TRUE(silent.IsConnected());
    // Wait until the player has accepted it (one descriptor for our end, one for the player's),
    // so Stop meets a thread that is reading from this peer.
    for (int i = 0; i < 2000 && OpenFdCount() < fdsBefore + 2; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(OpenFdCount(), fdsBefore + 2);
    const auto start = std::chrono::steady_clock::now();
    server->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // far below the 60 s bound
    EXPECT_EQ(silent.Await(0ms), RawPeer::Ending::ClosedWithoutAnswer);
}
