/*
 * Converts between a microsecond count from year 1 and calendar fields, and supplies the current
 * time. fromCivil goes through daysFromCivil, while the field getters and toIso go back through
 * split and civilFromDays; kEpochDays links the day count from 1970 used by that pair to the one
 * from year 1 used by DateTime. Divisions round down, so times before year 1 still split into
 * proper fields. UtcClock reads the system clock unless a fixed value is set in the shared,
 * unlocked ClockState.
 */
#include "engine/sys/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace eng {
namespace {
constexpr int64_t kUsPerDay = 86400LL * 1000000LL;

// Days from 0001-01-01 (proleptic Gregorian), after Howard Hinnant's days_from_civil.
constexpr int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end and needs no special case. For
  // 0001-01-01, y becomes 0, doy and doe are 306, and the result is 306 - 719468 = -719162.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}
// 0001-01-01 relative to 1970; a constant, so dates made by other files' start-up code are right too.
constexpr int64_t kEpochDays = daysFromCivil(1, 1, 1);

// The inverse of daysFromCivil: z counts days from 1970-01-01, and the shift makes it count from
// 0000-03-01.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 cannot spill into the next
  // year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp is 0 for March and 11 for February; January and February belong to the next calendar year,
  // which the line below adds.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

struct Fields {
  int y, mo, d, h, mi, s;
};
Fields split(int64_t us) {
  // Rounds towards the earlier day, which keeps rest from going negative: -1 microsecond gives day
  // -1 and rest 86399, or 23:59:59.
  int64_t days = us >= 0 ? us / kUsPerDay : -((-us + kUsPerDay - 1) / kUsPerDay);
  int64_t rest = (us - days * kUsPerDay) / 1000000;
  Fields f{};
  civilFromDays(days + kEpochDays, f.y, f.mo, f.d);
  f.h = static_cast<int>(rest / 3600);
  f.mi = static_cast<int>(rest / 60 % 60);
  f.s = static_cast<int>(rest % 60);
  return f;
}

struct ClockState {
  bool fixed = false;
  DateTime value;
};
// A function-local static, so the clock also works when called from other files' start-up code.
ClockState& clockState() {
  static ClockState c;
  return c;
}
}  // namespace

bool DateTime::isValidCivil(int year, int month, int day, int hour, int minute, int second) {
  // The month must be checked before it indexes kDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int dim = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > dim) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

// Does not check its fields; values from outside should pass isValidCivil first.
DateTime DateTime::fromCivil(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
  DateTime t;
  t.us_ = days * kUsPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * 1000000LL;
  return t;
}

DateTime DateTime::fromUnixSeconds(double s) {
  DateTime t;
  t.us_ = -kEpochDays * kUsPerDay + static_cast<int64_t>(std::llround(s * 1e6));
  return t;
}
// The epochs are subtracted as integers, since a count from year 1 is too large for a double to
// hold to the microsecond.
double DateTime::unixSeconds() const { return static_cast<double>(us_ + kEpochDays * kUsPerDay) / 1e6; }

int DateTime::year() const { return split(us_).y; }
int DateTime::month() const { return split(us_).mo; }
int DateTime::day() const { return split(us_).d; }
int DateTime::hour() const { return split(us_).h; }
int DateTime::minute() const { return split(us_).mi; }
int DateTime::second() const { return split(us_).s; }

DateTime DateTime::addSeconds(double s) const {
  DateTime t;
  t.us_ = us_ + static_cast<int64_t>(std::llround(s * 1e6));
  return t;
}

DateTime DateTime::wholeSeconds() const {
  DateTime t;
  // The remainder of a negative count is negative, so it is lifted to round down as split does: -1
  // becomes -1000000, not 0.
  int64_t r = us_ % 1000000;
  if (r < 0) r += 1000000;
  t.us_ = us_ - r;
  return t;
}

std::string DateTime::toIso() const {
  Fields f = split(us_);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", f.y, f.mo, f.d, f.h, f.mi, f.s);
  return buf;
}

DateTime UtcClock::now() {
  ClockState& c = clockState();
  if (c.fixed) return c.value;
  auto since = std::chrono::system_clock::now().time_since_epoch();
  double s = std::chrono::duration<double>(since).count();
  return DateTime::fromUnixSeconds(s);
}
void UtcClock::setFixed(DateTime t) {
  clockState().fixed = true;
  clockState().value = t;
}
void UtcClock::advance(double seconds) {
  ClockState& c = clockState();
  // Advancing a running clock first freezes it at the current time; from then on it moves only by
  // these calls.
  if (!c.fixed) setFixed(now());
  c.value = c.value.addSeconds(seconds);
}
void UtcClock::useSystem() { clockState().fixed = false; }

}  // namespace eng
