#pragma once
#include <string>
#include <vector>

namespace rdserver {

// The object storage of the music packs: GET "/android/musicpack_<n>_android" (packs 4, 7 and 8 end in
// "_<n>_2_android") answered with the file of that name from one folder, and the test bucket's one pack.
// Nothing else is served.
class PackStorage {
 public:
  explicit PackStorage(std::string folder) : folder_(std::move(folder)) {}
  // The test bucket's one object, fetched by the game's stand-alone download check.
  static constexpr const char* kTestPath = "/musicpack1_android";
  // The nine request paths, pack 1 first.
  static const std::vector<std::string>& paths();
  // The file behind a request path; "" for any other path.
  std::string fileFor(const std::string& requestPath) const;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace rdserver
