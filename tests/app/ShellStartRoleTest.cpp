// Which role a start takes from the per-user player lock, and what a later start hands over:
// real lock files, real sockets and a real player server in private temporary folders.
#include "app/ShellStartRole.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "platform/InstanceServer.h"

using namespace std::chrono_literals;

namespace {

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Makes the instance folder a case needs inside root and returns its path.
using FolderMaker = std::function<std::string(const std::string& root)>;

struct RoleCase {
    const char* name;
    FolderMaker makeFolder;
    StartRole expected;
};

std::string MissingPrivateFolder(const std::string& root) {
    return root + "/run";
}

std::string FolderOpenToOthers(const std::string& root) {
    const std::string folder = root + "/shared";
    mkdir(folder.c_str(), 0700);
    chmod(folder.c_str(), 0755);
    return folder;
}

std::string LinkToPrivateFolder(const std::string& root) {
    mkdir((root + "/real").c_str(), 0700);
    symlink((root + "/real").c_str(), (root + "/link").c_str());
    return root + "/link";
}

std::string PlainFileInstead(const std::string& root) {
    WriteTextFile(root + "/file", "not a folder");
    return root + "/file";
}

std::string RelativeFolder(const std::string&) {
    return "relative/run";
}

void PrintTo(const RoleCase& c, std::ostream* out) {
    *out << c.name;
}

class ShellStartRoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(ShellStartRoleTest, LockDecidesTheRole) {
    TempFolder root;
    const std::string folder = GetParam().makeFolder(root.Path());
    StartDecision decision = DecideStartRole(folder);
    EXPECT_EQ(decision.role, GetParam().expected);
    EXPECT_EQ(decision.lock.IsHeld(), GetParam().expected == StartRole::Player);
    // Only a player that later starts cannot reach says why.
    EXPECT_EQ(decision.why.empty(), GetParam().expected != StartRole::PlayerAlone) << decision.why;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ShellStartRoleTest,
    ::testing::Values(RoleCase{"missing_private_folder", MissingPrivateFolder, StartRole::Player},
                      RoleCase{"folder_open_to_others", FolderOpenToOthers, StartRole::PlayerAlone},
                      RoleCase{"link_to_folder", LinkToPrivateFolder, StartRole::PlayerAlone},
                      RoleCase{"plain_file", PlainFileInstead, StartRole::PlayerAlone},
                      RoleCase{"relative_path", RelativeFolder, StartRole::PlayerAlone}),
    [](const ::testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST(ShellStartRole, SecondStartHandsOverUntilThePlayerEnds) {
    TempFolder root;
    const std::string folder = root.File("run");
    StartDecision player = DecideStartRole(folder);
    ASSERT_EQ(player.role, StartRole::Player);

    EXPECT_EQ(DecideStartRole(folder).role, StartRole::HandOver);
    EXPECT_EQ(DecideStartRole(folder).role, StartRole::HandOver);

    player.lock.Release();
    StartDecision next = DecideStartRole(folder);
    EXPECT_EQ(next.role, StartRole::Player);
    EXPECT_TRUE(next.lock.IsHeld());
}

// A running player: the lock and a listening server that records what it is handed.
class ListeningPlayer {
  public:
    explicit ListeningPlayer(const std::string& folder) {
        StartDecision decision = DecideStartRole(folder);
        m_server = std::make_unique<InstanceServer>(std::move(decision.lock),
                                                    [this](const std::string& path) {
                                                        std::lock_guard<std::mutex> hold(m_lock);
                                                        m_paths.push_back(path);
                                                    });
        std::string why;
        m_started = m_server->Start(&why);
        EXPECT_TRUE(m_started) << why;
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_paths;
    }

  private:
    std::mutex m_lock;
    std::vector<std::string> m_paths;
    std::unique_ptr<InstanceServer> m_server;
    bool m_started = false;
};

struct HandOverCase {
    const char* name;
    std::vector<std::string> arguments;
    HandOverOutcome expected;
    std::vector<std::string> received;  // "@cwd/" stands for the test's working folder
};

void PrintTo(const HandOverCase& c, std::ostream* out) {
    *out << c.name;
}

class ShellHandOverTest : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(ShellHandOverTest, PlayerReceivesTheFirstArgumentOnly) {
    TempFolder root;
    ListeningPlayer player(root.File("run"));
    EXPECT_EQ(HandOverFirstArgument(GetParam().arguments, root.File("run")), GetParam().expected);

    std::vector<std::string> expected;
    for (const std::string& path : GetParam().received) {
        expected.push_back(path.rfind("@cwd/", 0) == 0 ? CurrentFolder() + "/" + path.substr(5)
                                                       : path);
    }
    // The sender returns only after the player answered, so what it got is complete now.
    EXPECT_EQ(player.Paths(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ShellHandOverTest,
    ::testing::Values(
        HandOverCase{"no_argument", {}, HandOverOutcome::NothingToSend, {}},
        HandOverCase{"one_path", {"/videos/a.mp4"}, HandOverOutcome::Delivered, {"/videos/a.mp4"}},
        HandOverCase{"two_paths",
                     {"/v/first.flv", "/v/second.mp4"},
                     HandOverOutcome::Delivered,
                     {"/v/first.flv"}},
        HandOverCase{"relative_path", {"clip.mp4"}, HandOverOutcome::Delivered, {"@cwd/clip.mp4"}},
        // Names the player could not take are not sent at all, and the start says so.
        HandOverCase{"undecodable_name", {"/v/\xff\xfe.mp4"}, HandOverOutcome::Refused, {}},
        HandOverCase{"overlong_path", {"/" + std::string(5000, 'x')}, HandOverOutcome::Refused, {}},
        HandOverCase{"empty_name", {""}, HandOverOutcome::Refused, {}}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) {
        return std::string(info.param.name);
    });

TEST(ShellHandOver, NobodyListeningWithinTheWaitMeansNoPlayer) {
    TempFolder root;
    // The player is still starting: it holds the lock but has no socket yet.
    StartDecision starting = DecideStartRole(root.File("run"));
    ASSERT_EQ(starting.role, StartRole::Player);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(HandOverFirstArgument({"/v/a.mp4"}, root.File("run"), {}, 300ms),
              HandOverOutcome::NoPlayer);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
    // No folder at all.
    EXPECT_EQ(HandOverFirstArgument({"/v/a.mp4"}, root.File("none"), {}, 0ms),
              HandOverOutcome::NoPlayer);
}

TEST(ShellHandOver, APlayerThatStartsListeningDuringTheWaitGetsTheFile) {
    TempFolder root;
    const std::string folder = root.File("run");
    StartDecision starting = DecideStartRole(folder);
    ASSERT_EQ(starting.role, StartRole::Player);
    std::mutex lock;
    std::vector<std::string> paths;
    InstanceServer server(std::move(starting.lock), [&](const std::string& path) {
        std::lock_guard<std::mutex> hold(lock);
        paths.push_back(path);
    });
    // The window takes a while to come up; the server starts listening only then.
    std::thread slowStart([&] {
        std::this_thread::sleep_for(400ms);
        EXPECT_TRUE(server.Start());
    });
    EXPECT_EQ(HandOverFirstArgument({"/v/a.mp4"}, folder, {}, 5000ms), HandOverOutcome::Delivered);
    slowStart.join();
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(paths, std::vector<std::string>{"/v/a.mp4"});
}

TEST(ShellHandOver, FolderOpenToOthersIsNeverUsed) {
    TempFolder root;
    const std::string folder = root.File("run");
    ListeningPlayer player(folder);
    // Someone loosened the folder after the player started: the path must not go there.
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(HandOverFirstArgument({"/v/a.mp4"}, folder), HandOverOutcome::Failed);
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(player.Paths().empty());
}

}  // namespace
