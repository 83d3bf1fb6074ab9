#pragma once
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sys/DateTime.h"

// Pieces of the profile's text forms: items joined by "|", fields by "," (by "?" for band members). Written
// and read without a temporary per piece: a profile is encoded and decoded whole at every save and login.
namespace profiletext {

// Where the piece starting at `from` ends: the next sep, else the end. A plain walk: the pieces are a few
// characters long, too short for a library search to pay for its call.
inline size_t pieceEnd(std::string_view text, char sep, size_t from) {
  while (from < text.size() && text[from] != sep) ++from;
  return from;
}

// The pieces of a text split on sep, empty ones included ("" is one empty piece). Only the first N are kept;
// count tells how many there were in all.
template <size_t N>
struct Pieces {
  std::array<std::string_view, N> at{};
  size_t count = 0;
  size_t kept() const { return count < N ? count : N; }
};

template <size_t N>
Pieces<N> split(std::string_view text, char sep) {
  Pieces<N> p;
  size_t start = 0;
  for (;;) {
    size_t end = pieceEnd(text, sep, start);
    if (p.count < N) p.at[p.count] = text.substr(start, end - start);
    ++p.count;
    if (end == text.size()) return p;
    start = end + 1;
  }
}

// Calls f with each item of a line in order until f returns false.
template <class F>
void forEachItem(std::string_view line, F&& f) {
  size_t start = 0;
  for (;;) {
    size_t end = pieceEnd(line, '|', start);
    if (!f(line.substr(start, end - start))) return;
    if (end == line.size()) return;
    start = end + 1;
  }
}

// A whole piece as a number, by the rule of eng::num::parseInt: an optional "+", then what std::from_chars
// takes for an int (an optional "-" and digits, in range), and nothing else. Written out inline: a profile holds
// some hundreds of numbers.
inline std::optional<int> intOf(std::string_view piece) {
  size_t at = !piece.empty() && piece[0] == '+' ? 1 : 0;
  bool negative = at < piece.size() && piece[at] == '-';
  if (negative) ++at;
  if (at == piece.size()) return std::nullopt;
  constexpr long long kMagnitudeLimit = 2147483648LL;  // the size of INT_MIN
  long long magnitude = 0;
  for (; at < piece.size(); ++at) {
    unsigned digit = static_cast<unsigned char>(piece[at]) - static_cast<unsigned>('0');
    if (digit > 9) return std::nullopt;
    magnitude = magnitude * 10 + digit;
    if (magnitude > kMagnitudeLimit) return std::nullopt;
  }
  if (!negative && magnitude == kMagnitudeLimit) return std::nullopt;
  return static_cast<int>(negative ? -magnitude : magnitude);
}

// Builds one line. Numbers and separators gather in a small buffer that joins the line in one piece: the calls
// to the string for each short number cost more than the numbers themselves.
class Writer {
 public:
  explicit Writer(size_t expectedSize = 0) { line_.reserve(expectedSize); }
  Writer& num(long long v) {
    if (room() < kLongestNumber) flush();
    end_ = std::to_chars(end_, buf_ + sizeof buf_, v).ptr;
    return *this;
  }
  Writer& put(char c) {
    if (room() < 1) flush();
    *end_++ = c;
    return *this;
  }
  Writer& text(std::string_view s) {
    flush();
    line_.append(s);
    return *this;
  }
  // The date's year, month, day, hour, minute and second, joined by sep.
  Writer& date(eng::DateTime d, char sep);
  std::string take() {
    flush();
    return std::move(line_);
  }

 private:
  static constexpr size_t kLongestNumber = 20;  // "-9223372036854775808"
  size_t room() const { return static_cast<size_t>(buf_ + sizeof buf_ - end_); }
  void flush() {
    line_.append(buf_, end_);
    end_ = buf_;
  }
  std::string line_;
  char buf_[256];
  char* end_ = buf_;
};

// A date from six pieces from `first` on; empty when one is missing or not a number, or the date does not
// exist.
template <size_t N>
std::optional<eng::DateTime> dateOf(const Pieces<N>& pieces, size_t first);
std::optional<eng::DateTime> dateOf(const std::string_view* six);
// One line to the log naming the reader and why its line was refused; returns false for the reader.
bool refuse(std::string_view reader, std::string_view why);

template <size_t N>
std::optional<eng::DateTime> dateOf(const Pieces<N>& pieces, size_t first) {
  if (first + 6 > pieces.kept()) return std::nullopt;
  return dateOf(&pieces.at[first]);
}

}  // namespace profiletext
