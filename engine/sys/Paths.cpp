/*
 * Holds three folder paths that can be replaced at run time. The asset folders start from
 * build-time macros, while the data folder is worked out from the environment on first use and
 * then remembered.
 */
#include "engine/sys/Paths.h"

#include <cstdlib>
#include <filesystem>

namespace eng {
namespace {
std::string& dataDir() {
  static std::string d;
  return d;
}
std::string& assets() {
  static std::string d = RD_ASSETS_DIR;
  return d;
}
std::string& generated() {
  static std::string d = RD_GENERATED_DIR;
  return d;
}
}  // namespace

std::string Paths::userDataDir() {
  if (dataDir().empty()) {
    // A variable that is set but empty counts as unset.
    if (const char* e = std::getenv("RIFFDUEL_DATA_DIR"); e && *e) {
      dataDir() = e;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
      dataDir() = std::string(x) + "/riffduel";
    } else {
      const char* h = std::getenv("HOME");
      dataDir() = std::string(h ? h : ".") + "/.local/share/riffduel";
    }
  }
  std::error_code ec;
  // Checked on every call, so a folder removed meanwhile is made again. The mode is set only on a
  // folder missing until now, and errors are dropped: the path is returned even if it could not be
  // made.
  if (!std::filesystem::exists(dataDir(), ec)) {
    std::filesystem::create_directories(dataDir(), ec);
    std::filesystem::permissions(dataDir(), std::filesystem::perms::owner_all, ec);
  }
  return dataDir();
}
// An empty dir brings back the lookup in the environment.
void Paths::setUserDataDir(const std::string& dir) { dataDir() = dir; }
std::string Paths::assetsDir() { return assets(); }
void Paths::setAssetsDir(const std::string& dir) { assets() = dir; }
std::string Paths::generatedDir() { return generated(); }
void Paths::setGeneratedDir(const std::string& dir) { generated() = dir; }

}  // namespace eng
