#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testbench/Utf8.h"

// One received message of the test bench: a 4-byte little-endian total length, the type byte, then values
// read in order from offset 5. Reading past the end fails with std::out_of_range and leaves `ri` where it was.
class MessageIn {
 public:
  // Makes the shared text decoder; once, before the first message.
  static void boot();
  static inline const Utf8* utf8 = nullptr;

  // Copies the first l bytes of b; l must cover the header and the type (5 bytes).
  MessageIn(const uint8_t* b, uint32_t l);

  uint8_t readUInt8();
  uint16_t readUInt16();
  uint32_t readUInt32();
  double readDouble();
  // A length byte, then that many bytes of UTF-8.
  std::string readStr();

  std::vector<uint8_t> buffer;
  uint32_t len = 0;
  uint8_t type = 0;
  int ri = 5;

 private:
  uint64_t take(int bytes);
};
