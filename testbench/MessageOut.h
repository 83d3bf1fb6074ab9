#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testbench/Utf8.h"

// One outgoing message of the test bench: a 2-byte little-endian total length, the type byte, then the values
// in the order they were written, without padding. Writing past the capacity, or a text of more than 255
// bytes with its length byte, fails with std::out_of_range and writes nothing.
class MessageOut {
 public:
  // Makes the shared text encoder; once, before the first message.
  static void boot();
  static inline const Utf8* utf8 = nullptr;

  // A capacity below the 3 header bytes, or one whose length would not fit the 16-bit header, is refused.
  MessageOut(uint8_t messagetype, int maxlen);

  void write(uint8_t val);
  void write(uint16_t val);
  void write(uint32_t val);
  void write(double val);
  // The UTF-8 bytes of the text, after its length byte when `prependlength` is set.
  void write(const std::string& val, bool prependlength);
  // Writes the low 16 bits of len at offsets 0 and 1 and returns len.
  int finalize();

  std::vector<uint8_t> buf;
  int len = 3;

 private:
  void put(uint64_t v, int bytes);
};
