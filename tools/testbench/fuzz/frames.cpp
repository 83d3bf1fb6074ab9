// libFuzzer target: byte streams from the test game server through the bench's frame reader and into a
// simulated player. Built and run by tools/testbench/fuzz.sh.
#include <cstddef>
#include <cstdint>

#include "testbench/MessageIn.h"
#include "testbench/MessageOut.h"
#include "tools/testbench/fuzz/FrameFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool booted = [] {
    MessageOut::boot();
    MessageIn::boot();
    return true;
  }();
  (void)booted;
  if (size < 1) return 0;
  // The first byte chooses how the stream is cut into reads.
  uint32_t cut = data[0] | 1u;
  TestClient c;
  c.Id = 7;
  benchfuzz::feedFrames(c, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), [&] {
    cut = cut * 1103515245u + 12345u;
    return static_cast<size_t>(1 + (cut >> 16) % 64);
  });
  return 0;
}
