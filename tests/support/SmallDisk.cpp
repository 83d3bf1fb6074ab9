/*
 * Mounts a size-limited tmpfs on a temporary folder, then lets a test turn it read-only, use up
 * its space through one filler file and free that space again.
 */
#include "tests/support/SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tests/support/Fixtures.h"

namespace rdtest {
namespace {
constexpr const char* kFiller = "/.filler";
}

SmallDisk::SmallDisk(const std::string& tag, long bytes) : dir_(tempDir(tag)), bytes_(bytes) {
  std::string size = "size=" + std::to_string(bytes_);
  if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    why_ = "cannot mount a small disk here (" + std::string(std::strerror(errno)) + "); run as root to check this";
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the mount away at once even while a file on it is still open, where a plain
  // unmount would fail as busy.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool SmallDisk::readOnly(bool on) {
  std::string size = "size=" + std::to_string(bytes_);
  unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
  return mounted_ && ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, size.c_str()) == 0;
}

bool SmallDisk::fill() {
  int fd = ::open((dir_ + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return false;
  std::vector<char> block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Read before another call can change errno; a write that stopped for any reason but lack of
  // space makes the result false.
  bool full = errno == ENOSPC;
  // Whatever part of a page is still free goes too.
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
  return full;
}

void SmallDisk::empty() { ::unlink((dir_ + kFiller).c_str()); }

}  // namespace rdtest
