/*
 * Reads, replaces and maps whole files, reporting failure by return value or, for MappedFile,
 * through mapped() and an optional error text. A MappedFile owns both its descriptor and its
 * mapping, and takeFd hands over only the first.
 */
#include "engine/sys/Files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool writeFileAtomic(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An error here is not checked, because opening the temporary file then fails as well.
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

MappedFile::MappedFile(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    if (error) *error = "cannot open " + path;
    return;
  }
  auto size = static_cast<size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file keeps a null pointer and still counts as
  // mapped through its descriptor.
  void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  if (map == MAP_FAILED) {
    ::close(fd);
    if (error) *error = "cannot read " + path;
    return;
  }
  fd_ = fd;
  data_ = static_cast<const char*>(map);
  size_ = size;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
}

// The mapping does not depend on the descriptor, so bytes() stays valid after this, though
// mapped() turns false.
int MappedFile::takeFd() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace eng
