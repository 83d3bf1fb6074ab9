#pragma once
#include <string>

namespace rdtest {

// A small disk of its own (a tmpfs) on a fresh folder, for files on a disk that fills up or turns read-only:
// a means that holds for root, to whom a file's mode is no bar. Mounting needs the right to (root in CI); where
// it is not given, mounted() is false and why() says so, for a GTEST_SKIP. The destructor unmounts it, whatever
// the test did.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& tag, long bytes = 256 * 1024);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_ + "/" + name; }
  // Remounts it read-only, or writable again.
  bool readOnly(bool on);
  // Fills what is left of it with a file of its own; empty() removes that file again.
  bool fill();
  void empty();

 private:
  std::string dir_, why_;
  long bytes_;
  bool mounted_ = false;
};

}  // namespace rdtest
