#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace rdserver {

// What the retry check keeps of the batch a side had counted last: its length, its records and a digest of its
// text. Not the text itself: a tournament is kept for minutes after its battles, and a batch may be a whole
// request long.
struct BatchMark {
  size_t bytes = 0, records = 0;
  std::array<unsigned char, 32> digest{};  // SHA-256

  static BatchMark of(std::string_view text, size_t records);
  // Whether `text` starts with the marked batch (as a retry does, with the newer notes behind it).
  bool startsOf(std::string_view text) const;
};

}  // namespace rdserver
