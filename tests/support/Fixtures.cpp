/*
 * Gives tests an emptied folder under the user data directory, deleting what an earlier run left
 * there, and reads files whole.
 */
#include "tests/support/Fixtures.h"

#include <filesystem>

#include "engine/sys/Files.h"
#include "engine/sys/Paths.h"

namespace rdtest {

std::string tempDir(const std::string& tag) {
  auto p = std::filesystem::path(eng::Paths::userDataDir()) / tag;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

std::string readAll(const std::string& path) { return eng::readFile(path).value_or(""); }

}  // namespace rdtest
