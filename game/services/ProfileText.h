#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sys/DateTime.h"

// Pieces of the profile's text forms: items joined by "|", fields by "," (by "?" for band members). Written
// and read without a temporary per piece: a profile is encoded and decoded whole at every save and login.
namespace profiletext {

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
    size_t pos = text.find(sep, start);
    std::string_view piece = text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start);
    if (p.count < N) p.at[p.count] = piece;
    ++p.count;
    if (pos == std::string_view::npos) return p;
    start = pos + 1;
  }
}

// Calls f with each item of a line in order until f returns false.
template <class F>
void forEachItem(std::string_view line, F&& f) {
  size_t start = 0;
  for (;;) {
    size_t pos = line.find('|', start);
    if (!f(line.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start))) return;
    if (pos == std::string_view::npos) return;
    start = pos + 1;
  }
}

void appendInt(std::string& out, long long v);
// The date's year, month, day, hour, minute and second, joined by sep.
void appendDate(std::string& out, eng::DateTime d, char sep);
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
