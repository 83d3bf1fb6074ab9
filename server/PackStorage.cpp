/*
 * Maps a fixed set of request paths to files in one folder and builds the reply for each, whole or
 * as one byte range. serve() gets the file name from fileFor(), opens it, and lets parseRange()
 * choose between 200, 206 and 416. No file content is read here: the reply carries an open
 * descriptor with an offset and length, and the sender closes it.
 */
#include "server/PackStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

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
  // Only the last segment names the file, so "/android/musicpack_5_android" is
  // "musicpack_5_android" directly in the folder.
  return folder_ + "/" + requestPath.substr(requestPath.rfind('/') + 1);
}

namespace {
// Digits must fill the whole string: "", "+5", "12x" and a value over 64 bits all fail.
bool readNumber(std::string_view s, uint64_t& v) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

PackStorage::Range PackStorage::parseRange(const std::string& header, uint64_t size, uint64_t& first, uint64_t& last) {
  std::string_view h(header);
  constexpr std::string_view kUnit = "bytes=";
  if (h.substr(0, kUnit.size()) != kUnit) return Range::Whole;
  h.remove_prefix(kUnit.size());
  size_t dash = h.find('-');
  if (dash == std::string_view::npos || h.find(',') != std::string_view::npos) return Range::Whole;
  std::string_view a = h.substr(0, dash), b = h.substr(dash + 1);
  uint64_t x = 0, y = 0;
  if (a.empty()) {  // the last y bytes
    if (!readNumber(b, y)) return Range::Whole;
    if (y == 0 || size == 0) return Range::Unsatisfiable;
    // The min keeps the subtraction from wrapping: of 1000 bytes, "-300" gives 700-999 and "-5000"
    // gives 0-999.
    first = size - std::min(y, size);
    last = size - 1;
    return Range::Part;
  }
  if (!readNumber(a, x) || (!b.empty() && (!readNumber(b, y) || y < x))) return Range::Whole;
  // This also catches every start in an empty file, so `size - 1` below cannot wrap.
  if (x >= size) return Range::Unsatisfiable;
  first = x;
  last = b.empty() ? size - 1 : std::min(y, size - 1);
  return Range::Part;
}

HttpReply PackStorage::serve(const std::string& requestPath, const std::string& range) const {
  HttpReply r;
  std::string file = fileFor(requestPath);
  int fd = file.empty() ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // Opening a directory read-only succeeds, hence the regular-file check.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    r.status = 404;
    return r;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  r.contentType = "application/octet-stream";
  r.headers.emplace_back("Accept-Ranges", "bytes");
  uint64_t first = 0, last = 0;
  switch (parseRange(range, size, first, last)) {
    case Range::Unsatisfiable:
      ::close(fd);
      r.status = 416;
      r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return r;
    case Range::Part:
      r.status = 206;
      r.headers.emplace_back(
          "Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
      r.offset = first;
      // Both ends are included: 700-999 is 300 bytes.
      r.length = last - first + 1;
      break;
    case Range::Whole:
      // For an empty file the length is 0, and the server then closes the descriptor and sends the
      // empty body.
      r.length = size;
      break;
  }
  // Ownership passes to the reply only here; the earlier returns have closed any open descriptor
  // themselves.
  r.fd = fd;
  return r;
}

}  // namespace rdserver
