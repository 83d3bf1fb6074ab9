#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rdserver {

// The test game's wire format. Frames from a client: a 2-byte little-endian total length, the type, the
// values. Frames to a client: a 4-byte total length, the type, the values. Values are little-endian, doubles
// in IEEE 754 binary64, texts a length byte and UTF-8 bytes, nothing padded.
namespace gamewire {

constexpr size_t kClientHeader = 2;
constexpr size_t kServerHeader = 4;
// The client's receive buffer, and so the longest frame it takes.
constexpr size_t kMaxServerFrame = 262144;
// Client messages are far shorter; anything longer is not a client of this game.
constexpr size_t kMaxClientFrame = 1024;

// Reads the values of one client frame; a value past its end throws std::out_of_range.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint64_t uint(int bytes) {
    need(static_cast<size_t>(bytes));
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p_[at_ + static_cast<size_t>(i)]) << (8 * i);
    at_ += static_cast<size_t>(bytes);
    return v;
  }
  uint8_t u8() { return static_cast<uint8_t>(uint(1)); }
  uint16_t u16() { return static_cast<uint16_t>(uint(2)); }
  uint32_t u32() { return static_cast<uint32_t>(uint(4)); }
  double f64() {
    uint64_t b = uint(8);
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  }
  std::string str() {
    size_t len = u8();
    need(len);
    std::string s(reinterpret_cast<const char*>(p_) + at_, len);
    at_ += len;
    return s;
  }

 private:
  void need(size_t k) const {
    if (at_ + k > n_) throw std::out_of_range("truncated message");
  }
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

// Builds one server frame; finish() writes its length.
class Writer {
 public:
  explicit Writer(uint8_t type) : b_(kServerHeader, '\0') { b_.push_back(static_cast<char>(type)); }
  Writer& uint(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Writer& u8(uint8_t v) { return uint(v, 1); }
  Writer& u16(uint16_t v) { return uint(v, 2); }
  Writer& u32(uint32_t v) { return uint(v, 4); }
  Writer& f64(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return uint(b, 8);
  }
  // Texts longer than a length byte can say are cut at 255 bytes.
  Writer& str(std::string_view s) {
    if (s.size() > 255) s = s.substr(0, 255);
    u8(static_cast<uint8_t>(s.size()));
    b_.append(s);
    return *this;
  }
  size_t size() const { return b_.size(); }
  std::string finish() {
    uint32_t n = static_cast<uint32_t>(b_.size());
    for (int i = 0; i < 4; ++i) b_[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return std::move(b_);
  }

 private:
  std::string b_;
};

}  // namespace gamewire
}  // namespace rdserver
