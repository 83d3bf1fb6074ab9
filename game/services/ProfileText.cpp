/*
 * Converts a date to six numbers joined by a separator and back, and logs why a reader refused its
 * line. Writer::date has civilOf split the date, then writes the parts without zero padding;
 * dateOf reads six pieces through intOf and checks them together before a date is built.
 */
#include "services/ProfileText.h"

#include <charconv>
#include <cstdint>

#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"

namespace profiletext {

namespace {
// Year, month, day, hour, minute and second of a date in one pass, by H. Hinnant's civil_from_days (the dates
// of a profile are written by the dozen at every save).
void civilOf(eng::DateTime d, int (&f)[6]) {
  constexpr int64_t kUsPerDay = 86400LL * 1000000LL;
  constexpr int64_t kDaysTo1970 = 719162;  // 0001-01-01 to 1970-01-01
  int64_t us = d.micros() < 0 ? 0 : d.micros();
  // Days are recounted from 1 March of year 0, so a leap day falls at the end of its year. Zero
  // micros give z = 306, hence doy 306, mp 10, month 1, day 1 and year 0 + 1: 1 January of year 1.
  int64_t z = us / kUsPerDay - kDaysTo1970 + 719468;
  int64_t secondsOfDay = us % kUsPerDay / 1000000;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f[0] = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
  f[1] = month;
  f[2] = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f[3] = static_cast<int>(secondsOfDay / 3600);
  f[4] = static_cast<int>(secondsOfDay / 60 % 60);
  f[5] = static_cast<int>(secondsOfDay % 60);
}
}  // namespace

Writer& Writer::date(eng::DateTime d, char sep) {
  int f[6];
  civilOf(d, f);
  num(f[0]);
  for (int k = 1; k < 6; ++k) put(sep).num(f[k]);
  return *this;
}

// The caller must supply six consecutive pieces; the Pieces overload checks that before it passes
// the pointer.
std::optional<eng::DateTime> dateOf(const std::string_view* six) {
  int v[6];
  for (int k = 0; k < 6; ++k) {
    auto n = intOf(six[k]);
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
