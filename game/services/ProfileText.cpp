#include "services/ProfileText.h"

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

namespace profiletext {

std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t pos = line.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(line.substr(start));
      return out;
    }
    out.push_back(line.substr(start, pos - start));
    start = pos + 1;
  }
}

std::string join(const std::vector<std::string>& pieces, char sep) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += sep;
    out += pieces[i];
  }
  return out;
}

std::optional<eng::DateTime> dateOf(const std::vector<std::string_view>& pieces, size_t first) {
  int v[6];
  for (int k = 0; k < 6; ++k) {
    if (first + k >= pieces.size()) return std::nullopt;
    auto n = eng::num::parseInt(pieces[first + k]);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  if (!eng::DateTime::isValidCivil(v[0], v[1], v[2], v[3], v[4], v[5])) return std::nullopt;
  return eng::DateTime::fromCivil(v[0], v[1], v[2], v[3], v[4], v[5]);
}

std::string dateText(eng::DateTime d, char sep) {
  using eng::num::formatInt;
  return join({formatInt(d.year()), formatInt(d.month()), formatInt(d.day()), formatInt(d.hour()),
               formatInt(d.minute()), formatInt(d.second())},
              sep);
}

bool refuse(std::string_view reader, std::string_view why) {
  eng::Log::write(std::string(reader) + " refused its line: " + std::string(why));
  return false;
}

}  // namespace profiletext
