#pragma once
#include <string>

namespace eng {

// The code point of the UTF-8 sequence at `i`, moving `i` past it. A sequence cut short by the end of the
// text gives what it has.
inline char32_t nextCode(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t code = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return code;
}

}  // namespace eng
