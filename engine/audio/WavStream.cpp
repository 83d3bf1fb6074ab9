#include "engine/audio/WavStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/audio/WavFile.h"
#include "engine/sys/Files.h"

namespace eng {

std::shared_ptr<const WavStream> WavStream::open(const std::string& file, std::string* error) {
  // The chunks are found through a mapping of the file, which touches only the pages before the samples.
  MappedFile map(file, error);
  wav::Layout l;
  if (!map.mapped() || !wav::parse(map.bytes(), l, nullptr) || l.isFloat || l.bits != 16 || l.channels > 2)
    return nullptr;
  std::shared_ptr<WavStream> s(new WavStream);
  s->fd_ = map.takeFd();
  s->channels_ = l.channels;
  s->rate_ = l.rate;
  s->frames_ = static_cast<int64_t>(l.frames());
  s->dataAt_ = l.dataAt;
  return s;
}

WavStream::~WavStream() {
  if (fd_ >= 0) ::close(fd_);
}

void WavStream::read(int64_t first, int64_t count, int16_t* out) const {
  if (count <= 0) return;
  const auto cc = static_cast<size_t>(channels_);
  std::fill(out, out + static_cast<size_t>(count) * cc, int16_t{0});
  int64_t from = std::max<int64_t>(first, 0), to = std::min(first + count, frames_);
  if (from >= to) return;
  auto* dst = reinterpret_cast<unsigned char*>(out + static_cast<size_t>(from - first) * cc);
  size_t want = static_cast<size_t>(to - from) * cc * 2, got = 0;
  auto at = static_cast<off_t>(dataAt_ + static_cast<uint64_t>(from) * cc * 2);
  while (got < want) {
    ssize_t n = ::pread(fd_, dst + got, want - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file got shorter: the rest stays silent
    got += static_cast<size_t>(n);
  }
  std::fill(dst + got, dst + want, static_cast<unsigned char>(0));
  // Little-endian bytes to samples, whatever this machine's order.
  for (size_t i = 0; i < got / 2; ++i)
    out[static_cast<size_t>(from - first) * cc + i] = static_cast<int16_t>(dst[2 * i] | (dst[2 * i + 1] << 8));
}

}  // namespace eng
