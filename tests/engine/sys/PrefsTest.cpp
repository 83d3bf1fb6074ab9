#include "engine/sys/Prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/Fixtures.h"

using eng::Prefs;

TEST(Prefs, SurvivesARestartAndKeepsTheFilePrivate) {
  std::string file = rdtest::tempDir("prefs-restart") + "/prefs.sqlite";
  Prefs::open(file);
  Prefs::setString("api-cash", "150");
  Prefs::setString("api-name", "x;y|z");
  EXPECT_EQ(Prefs::getString("api-cash"), "150");  // readable before the flush
  Prefs::flush();
  Prefs::close();
  Prefs::open(file);
  EXPECT_EQ(Prefs::getString("api-cash"), "150");
  EXPECT_EQ(Prefs::getString("api-name"), "x;y|z");
  EXPECT_EQ(Prefs::getString("missing", "dflt"), "dflt");
  struct stat sb {};
  ASSERT_EQ(stat(file.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600);
  Prefs::close();
}

TEST(Prefs, ACrashBetweenTwoFlushesKeepsTheFirstWholeAndLosesTheSecond) {
  std::string file = rdtest::tempDir("prefs-crash") + "/prefs.sqlite";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Prefs::open(file);
    Prefs::setString("a", "1");
    Prefs::setString("b", "1");
    Prefs::flush();
    Prefs::setString("a", "2");
    Prefs::setString("b", "2");
    _exit(0);  // dies before the second flush
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Prefs::open(file);
  EXPECT_EQ(Prefs::getString("a"), "1");
  EXPECT_EQ(Prefs::getString("b"), "1");
  Prefs::deleteKey("a");
  Prefs::flush();
  Prefs::close();
  Prefs::open(file);
  EXPECT_FALSE(Prefs::hasKey("a"));
  EXPECT_TRUE(Prefs::hasKey("b"));
  Prefs::close();
}
