#pragma once
#include <string>

namespace eng {

class Paths {
 public:
  // The user's data folder for this program (prefs, caches): $RIFFDUEL_DATA_DIR, else
  // $XDG_DATA_HOME/riffduel, else ~/.local/share/riffduel. Made on first use, mode 0700.
  static std::string userDataDir();
  static void setUserDataDir(const std::string& dir);
  // The folder the resource store reads (assets/), and the folder of assets generated at build time.
  static std::string assetsDir();
  static void setAssetsDir(const std::string& dir);
  static std::string generatedDir();
  static void setGeneratedDir(const std::string& dir);
};

}  // namespace eng
