/*
 * Checks each sequence and either copies it or puts U+FFFD in its place, moving on by one byte
 * after a failure so that valid text right behind a bad byte is kept.
 */
#include "testbench/Utf8.h"

#include <cstdint>

namespace {
// The length of the well-formed sequence at s[i], or 0.
size_t sequenceAt(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = at(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // C0 and C1 are left out, as they could only begin overlong forms.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    uint8_t c = at(i + k);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // E0 80 AF decodes to 0x2F, below the 0x800 where three-byte forms start, and is refused.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::string Utf8::clean(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t n = sequenceAt(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // E2 82 41 gives two replacements and then the letter A.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}
