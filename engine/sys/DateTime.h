#pragma once
#include <cstdint>
#include <string>

namespace eng {

// A UTC wall-clock time, in microseconds since 0001-01-01 00:00:00. No time zones anywhere.
class DateTime {
 public:
  constexpr DateTime() = default;
  static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // True when the fields name a time that exists (year 1 to 9999, real month lengths, leap years).
  static bool isValidCivil(int year, int month, int day, int hour, int minute, int second);
  static constexpr DateTime minValue() { return DateTime(); }
  static DateTime fromMicros(int64_t us) { DateTime d; d.us_ = us; return d; }
  // Seconds since 1970-01-01 00:00:00 UTC, and back.
  static DateTime fromUnixSeconds(double s);
  double unixSeconds() const;

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int64_t micros() const { return us_; }

  DateTime addSeconds(double s) const;
  DateTime addMinutes(double m) const { return addSeconds(m * 60.0); }
  DateTime addHours(double h) const { return addSeconds(h * 3600.0); }
  DateTime addDays(double d) const { return addSeconds(d * 86400.0); }
  // The same time with its fraction of a second dropped.
  DateTime wholeSeconds() const;
  // this - other, in seconds.
  double secondsSince(DateTime other) const { return static_cast<double>(us_ - other.us_) / 1e6; }

  auto operator<=>(const DateTime&) const = default;
  bool operator==(const DateTime&) const = default;

  std::string toIso() const;  // "2026-12-18T12:22:14Z", for logs and tests

 private:
  int64_t us_ = 0;
};

// The current UTC time. Tests replace it.
class UtcClock {
 public:
  static DateTime now();
  static void setFixed(DateTime t);  // now() returns t until advanced or reset
  static void advance(double seconds);
  static void useSystem();
};

}  // namespace eng
