/*
 * Builds one message in a buffer of fixed capacity, lowest byte first. The constructor sets the
 * type and leaves the two length bytes at zero; writes append at len, and finalize fills in the
 * length, so it belongs after the last write. Only the text write needs boot to have run.
 */
#include "testbench/MessageOut.h"

#include <cstring>
#include <stdexcept>

void MessageOut::boot() {
  static const Utf8 codec;
  utf8 = &codec;
}

MessageOut::MessageOut(uint8_t messagetype, int maxlen) {
  if (maxlen < 3 || maxlen > 0xFFFF) throw std::out_of_range("MessageOut capacity " + std::to_string(maxlen));
  buf.assign(static_cast<size_t>(maxlen), 0);
  buf[2] = messagetype;
}

void MessageOut::put(uint64_t v, int bytes) {
  if (len + bytes > static_cast<int>(buf.size())) throw std::out_of_range("MessageOut is full");
  for (int i = 0; i < bytes; ++i) buf[static_cast<size_t>(len + i)] = static_cast<uint8_t>(v >> (8 * i));
  len += bytes;
}

void MessageOut::write(uint8_t val) { put(val, 1); }
void MessageOut::write(uint16_t val) { put(val, 2); }
void MessageOut::write(uint32_t val) { put(val, 4); }
void MessageOut::write(double val) {
  uint64_t bits;
  std::memcpy(&bits, &val, sizeof bits);
  put(bits, 8);
}

void MessageOut::write(const std::string& val, bool prependlength) {
  if (!utf8) throw std::logic_error("MessageOut.boot has not run");
  std::string bytes = utf8->encode(val);
  // The limit counts encoded bytes, not characters: 128 letters of two bytes each make 256 and are
  // refused.
  if (prependlength && bytes.size() > 255) throw std::out_of_range("text longer than 255 bytes");
  size_t need = bytes.size() + (prependlength ? 1 : 0);
  // Text and length byte are checked together, so a text that does not fit leaves no stray length
  // byte behind.
  if (static_cast<size_t>(len) + need > buf.size()) throw std::out_of_range("MessageOut is full");
  if (prependlength) put(bytes.size(), 1);
  std::memcpy(buf.data() + len, bytes.data(), bytes.size());
  len += static_cast<int>(bytes.size());
}

int MessageOut::finalize() {
  // A len of 300 (0x012C) is stored as 0x2C, then 0x01.
  buf[0] = static_cast<uint8_t>(len & 0xFF);
  buf[1] = static_cast<uint8_t>((len >> 8) & 0xFF);
  return len;
}
