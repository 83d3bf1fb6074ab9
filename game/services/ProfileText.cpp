#include "services/ProfileText.h"

#include <charconv>

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

namespace profiletext {

void appendInt(std::string& out, long long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void appendDate(std::string& out, eng::DateTime d, char sep) {
  appendInt(out, d.year());
  for (int v : {d.month(), d.day(), d.hour(), d.minute(), d.second()}) {
    out += sep;
    appendInt(out, v);
  }
}

std::optional<eng::DateTime> dateOf(const std::string_view* six) {
  int v[6];
  for (int k = 0; k < 6; ++k) {
    auto n = eng::num::parseInt(six[k]);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  if (!eng::DateTime::isValidCivil(v[0], v[1], v[2], v[3], v[4], v[5])) return std::nullopt;
  return eng::DateTime::fromCivil(v[0], v[1], v[2], v[3], v[4], v[5]);
}

bool refuse(std::string_view reader, std::string_view why) {
  eng::Log::write(std::string(reader) + " refused its line: " + std::string(why));
  return false;
}

}  // namespace profiletext
