/*
 * Turns the bytes of one frame into typed values, lowest byte first. The constructor copies the
 * frame and picks out the type, then each read checks the bytes left before it moves the shared
 * cursor, so calls must follow the order of the fields. Only readStr needs boot to have run.
 */
#include "testbench/MessageIn.h"

#include <cstring>
#include <stdexcept>

void MessageIn::boot() {
  static const Utf8 codec;
  utf8 = &codec;
}

MessageIn::MessageIn(const uint8_t* b, uint32_t l) {
  if (l < 5) throw std::out_of_range("MessageIn shorter than its header");
  buffer.assign(b, b + l);
  len = l;
  type = buffer[4];
}

uint64_t MessageIn::take(int bytes) {
  // With len 7 and ri 5, two bytes still fit (7 is not above 7), while a third would throw.
  if (ri + static_cast<int64_t>(bytes) > static_cast<int64_t>(len)) throw std::out_of_range("read past the message");
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(buffer[static_cast<size_t>(ri + i)]) << (8 * i);
  ri += bytes;
  return v;
}

uint8_t MessageIn::readUInt8() { return static_cast<uint8_t>(take(1)); }
uint16_t MessageIn::readUInt16() { return static_cast<uint16_t>(take(2)); }
uint32_t MessageIn::readUInt32() { return static_cast<uint32_t>(take(4)); }
double MessageIn::readDouble() {
  uint64_t bits = take(8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string MessageIn::readStr() {
  if (!utf8) throw std::logic_error("MessageIn.boot has not run");
  if (ri + 1 > static_cast<int64_t>(len)) throw std::out_of_range("read past the message");
  size_t n = buffer[static_cast<size_t>(ri)];
  if (ri + 1 + static_cast<int64_t>(n) > static_cast<int64_t>(len)) throw std::out_of_range("read past the message");
  std::string_view bytes(reinterpret_cast<const char*>(buffer.data()) + ri + 1, n);
  std::string text = utf8->decode(bytes);
  // Moved only after the decoding, so if that throws, ri still points at the length byte.
  ri += 1 + static_cast<int>(n);
  return text;
}
