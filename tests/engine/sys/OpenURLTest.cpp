/*
 * Checks which addresses Application::openURL accepts and what it then starts. A launcher set by
 * the fixture records each argument list instead of running a program, so a refusal shows as an
 * empty record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sys/Application.h"

using namespace eng;

namespace {
class OpenURL : public ::testing::Test {
 protected:
  void SetUp() override {
    // The launcher holds a pointer to this fixture, which is why TearDown must replace it before
    // the fixture is gone.
    Application::setLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void TearDown() override { Application::setLauncher({}); }
  std::vector<std::vector<std::string>> launched;
};
}  // namespace

TEST_F(OpenURL, RefusesAnythingButAPlainHttpsAddress) {
  // The scheme must match exactly, so upper-case HTTPS is refused too. Spaces and control
  // characters, 0x7F among them, rule out an address wherever they stand.
  const char* refused[] = {"",
                           "https:",
                           "http://store.example/app",
                           "HTTPS://store.example/app",
                           "file:///etc/passwd",
                           "javascript:alert(1)",
                           "--help",
                           "-https://x",
                           " https://store.example/app",
                           "https://store.example/app id",
                           "https://store.example/\tapp",
                           "https://store.example/\napp",
                           "https://store.example/\x7f",
                           "https://store.example/$(reboot)\x01"};
  for (const char* u : refused) {
    EXPECT_FALSE(Application::openURL(u)) << u;
    EXPECT_FALSE(Application::isOpenableURL(u)) << u;
  }
  EXPECT_TRUE(launched.empty());
}

TEST_F(OpenURL, OpensWithTheDesktopOpenerAsOneArgument) {
  // Shell characters are harmless: the address is one argument of an argument list, never a command line.
  const std::string url = "https://store.example/app?id=com.riffduel.game&x=$(reboot);`id`";
  EXPECT_TRUE(Application::openURL(url));
  // Opening the same address again launches again; repeats are not merged.
  EXPECT_TRUE(Application::openURL(url));
  ASSERT_EQ(launched.size(), 2u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(OpenURL, AFailedStartIsReported) {
  // The address is one that is accepted, so the false result comes from the launcher.
  Application::setLauncher([](const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(Application::openURL("https://store.example/app"));
}
