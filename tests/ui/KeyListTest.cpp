// The keys list and the recent files list, without a window: the list the Keyboard keys window
// shows is the one README and telvo(1) print, and the recent list keeps the newest ten once each.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "TelvoPaths.h"
#include "ui/KeyList.h"
#include "ui/RecentFiles.h"

namespace {

std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TELVO_SOURCE_DIR) + "/" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> ListedKeys() {
    std::set<std::string> keys;
    for (const KeyHelp& key : MainWindowKeys()) keys.insert(key.keys);
    return keys;
}

TEST(KeyList, ReadmeAndManualPageListExactlyTheWindowsKeys) {
    const std::string readme = ReadSourceFile("README.md");
    std::string section = readme.substr(readme.find("## Keyboard keys"));
    section = section.substr(0, section.find("\n## "));
    std::set<std::string> inReadme;
    const std::regex row(R"re(\n\| `([^`]+)` \|)re");
    for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it) {
        inReadme.insert(std::regex_replace((*it)[1].str(), std::regex(R"re(\\\|)re"), "|"));
    }
    EXPECT_EQ(inReadme, ListedKeys());

    const std::string page = ReadSourceFile("data/man/telvo.1");
    const std::string keysPart =
        page.substr(page.find("keys-begin"), page.find("keys-end") - page.find("keys-begin"));
    std::set<std::string> inPage;
    const std::regex entry(R"re(\n\.B "([^"]+)"\n)re");
    for (std::sregex_iterator it(keysPart.begin(), keysPart.end(), entry), end; it != end; ++it) {
        inPage.insert((*it)[1]);
    }
    EXPECT_EQ(inPage, ListedKeys());
}

TEST(RecentFiles, NewestFirstEachOnceAtMostTen) {
    std::vector<std::string> list;
    AddRecentFile(list, "");
    EXPECT_TRUE(list.empty());
    for (int i = 1; i <= 12; ++i) AddRecentFile(list, "/v/" + std::to_string(i) + ".mp4");
    ASSERT_EQ(list.size(), kRecentFileLimit);
    EXPECT_EQ(list.front(), "/v/12.mp4");
    EXPECT_EQ(list.back(), "/v/3.mp4");
    AddRecentFile(list, "/v/5.mp4");  // again: moves to the front, no copy
    ASSERT_EQ(list.size(), kRecentFileLimit);
    EXPECT_EQ(list.front(), "/v/5.mp4");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/v/5.mp4"), 1);
    EXPECT_EQ(list.back(), "/v/3.mp4");
    AddRecentFile(list, "/v/13.mp4");  // the oldest goes
    EXPECT_EQ(list.back(), "/v/4.mp4");
}

}  // namespace
