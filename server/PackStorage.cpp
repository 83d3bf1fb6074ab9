#include "server/PackStorage.h"

#include <algorithm>

namespace rdserver {

const std::vector<std::string>& PackStorage::paths() {
  static const std::vector<std::string> p = {
      "/android/musicpack_1_android",   "/android/musicpack_2_android",   "/android/musicpack_3_android",
      "/android/musicpack_4_2_android", "/android/musicpack_5_android",   "/android/musicpack_6_android",
      "/android/musicpack_7_2_android", "/android/musicpack_8_2_android", "/android/musicpack_9_android"};
  return p;
}

std::string PackStorage::fileFor(const std::string& requestPath) const {
  // Only the fixed names: a request never chooses a path on disk.
  if (requestPath == kTestPath) return folder_ + kTestPath;
  const auto& p = paths();
  if (std::find(p.begin(), p.end(), requestPath) == p.end()) return "";
  return folder_ + "/" + requestPath.substr(requestPath.rfind('/') + 1);
}

}  // namespace rdserver
