#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole file as bytes; empty when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Writes beside the target and renames over it, so a reader (or a crash) never sees half a file. Makes the
// folder when needed; false when anything fails.
bool writeFileAtomic(const std::string& path, const std::string& bytes);

// A regular file mapped read-only: its pages are read as they are touched, and unmapped with this object. The
// file stays open while it lives.
class MappedFile {
 public:
  // Mapped() false, with `error` set, when the file cannot be opened or mapped.
  explicit MappedFile(const std::string& path, std::string* error = nullptr);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool mapped() const { return fd_ >= 0; }
  std::string_view bytes() const { return {data_, size_}; }
  // The open file, from now on the caller's to close.
  int takeFd();

 private:
  int fd_ = -1;
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace eng
