#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "server/HttpsServer.h"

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
  // The reply to a GET of `requestPath` with the request's Range header ("" when none): the file, or the one
  // byte range asked for, read from disk as it is sent.
  HttpReply serve(const std::string& requestPath, const std::string& range) const;

  enum class Range { Whole, Part, Unsatisfiable };
  // One "bytes=" range of a file of `size` bytes; a header that is absent, malformed or asks for several
  // ranges gets the whole file. On Part, [first, last] is the inclusive byte span.
  static Range parseRange(const std::string& header, uint64_t size, uint64_t& first, uint64_t& last);

 private:
  std::string folder_;
};

}  // namespace rdserver
