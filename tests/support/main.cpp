#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"

#ifdef __SANITIZE_ADDRESS__
// Every test program checks for leaks with the suppressions of tests/lsan.supp, which name system libraries
// only (with a display, SDL opens a session-bus connection that the bus library never frees). LSAN_OPTIONS
// given by hand still comes after these defaults.
extern "C" const char* __lsan_default_options() { return "suppressions=" RD_SOURCE_DIR "/tests/lsan.supp"; }
// ctest hands a discovered test only the first entry of its environment list, so the stack trace of an
// undefined-behaviour report is asked for here too.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
#endif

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
