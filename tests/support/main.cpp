#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Every test program gets a private data folder, so prefs and caches never touch the user's own.
  std::string dir = (std::filesystem::temp_directory_path() / ("riffduel-test-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  eng::Paths::setUserDataDir(dir);
  eng::Log::setSink([](std::string_view) {});
  eng::Log::startCapture();
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
