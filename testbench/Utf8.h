#pragma once
#include <string>
#include <string_view>

// The text codec of the bench's messages: UTF-8 in both directions, as the server speaks it. A malformed
// sequence (stray or missing continuation byte, overlong form, surrogate, code point past U+10FFFF) becomes
// U+FFFD, one for each byte that cannot start a well-formed sequence.
class Utf8 {
 public:
  std::string encode(std::string_view text) const { return clean(text); }
  std::string decode(std::string_view bytes) const { return clean(bytes); }
  static std::string clean(std::string_view bytes);
};
