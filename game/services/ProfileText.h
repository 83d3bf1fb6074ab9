#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/DateTime.h"

// Pieces of the profile's text forms: items joined by "|", fields by "," (by "?" for band members).
namespace profiletext {

// Every piece, empty ones included: "" gives one empty piece.
std::vector<std::string_view> split(std::string_view line, char sep);
std::string join(const std::vector<std::string>& pieces, char sep);
// Year, month, day, hour, minute, second from six pieces; empty when one is not a number or the date does
// not exist.
std::optional<eng::DateTime> dateOf(const std::vector<std::string_view>& pieces, size_t first);
// The date's six fields joined by sep.
std::string dateText(eng::DateTime d, char sep);
// One line to the log naming the reader and why its line was refused; returns false for the reader.
bool refuse(std::string_view reader, std::string_view why);

}  // namespace profiletext
