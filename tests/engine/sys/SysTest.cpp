/*
 * Checks number rounding, formatting and parsing, random draws, calendar dates and the two clocks
 * against known values. The random source, UTC clock, game time and C locale are process-wide
 * state reached through static calls, so a test that pins a clock or the locale puts it back at
 * its end for whatever runs next.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "engine/sys/DateTime.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "engine/sys/Time.h"

using namespace eng;

TEST(Numbers, RoundsHalvesToEven) {
  struct Case {
    // Each tie here is exact in binary, so it goes to the even neighbour: 2.5 gives 2, but 3.5
    // gives 4.
    float in, out;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {12.5f, 12}, {37.5f, 38}, {-2.5f, -2}, {0.49f, 0}, {1.51f, 2}};
  for (const auto& c : cases) EXPECT_EQ(num::roundHalfEven(c.in), c.out) << c.in;
}

TEST(Numbers, GeneralFormatIsLocaleIndependent) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a comma locale, when the machine has it
  // Seven significant digits are kept: 12345678 has eight, so it rounds to 1.234568E+07, while
  // 1234567 stays plain.
  struct Case {
    double v;
    const char* text;
  } cases[] = {{72.5, "72.5"}, {0.1f, "0.1"}, {60, "60"}, {1234567, "1234567"}, {12345678, "1.234568E+07"},
               {0.00001, "1E-05"}, {0.0001, "0.0001"}, {-3.25, "-3.25"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(num::formatGeneral(c.v), c.text);
  // The same seven digits, never an exponent.
  Case plain[] = {{12345678, "12345680"}, {10000000, "10000000"}, {123456789, "123456800"}, {1234567, "1234567"},
                  {0.00001, "0.00001"}, {2.5e-7, "0.00000025"}, {4.8f, "4.8"}, {-3.25, "-3.25"}, {0, "0"}};
  for (const auto& c : plain) EXPECT_EQ(num::formatPlain(c.v), c.text) << c.v;
  EXPECT_EQ(num::parseFloat("72.5"), 72.5f);
  // The whole string must parse; stopping at the comma and returning 72 would fail here.
  EXPECT_FALSE(num::parseFloat("72,5"));
  EXPECT_FALSE(num::parseInt("12x"));
  EXPECT_FALSE(num::parseInt(""));
  EXPECT_EQ(num::parseInt("-7"), -7);
  std::setlocale(LC_ALL, "C");
}

TEST(Random, ClosedRangeAndScriptedDraws) {
  Random::seed(7);
  for (int i = 0; i < 1000; ++i) {
    float v = Random::range(-1, 3);
    EXPECT_GE(v, -1);
    EXPECT_LE(v, 3);
  }
  // Scripted draws are used in order as fractions of the range: 0.5 of 0 to 4 gives 2.
  Random::script({1.0f, 0.0f, 0.5f});
  EXPECT_EQ(Random::range(0, 3), 3.0f);  // the upper bound on an exact draw
  EXPECT_EQ(Random::range(0, 3), 0.0f);
  EXPECT_EQ(Random::range(0, 4), 2.0f);
}

TEST(DateTime, CivilFieldsValidityAndArithmetic) {
  DateTime d = DateTime::fromCivil(2017, 11, 13);
  EXPECT_EQ(d.addDays(1).day(), 14);
  EXPECT_EQ(DateTime::fromCivil(2024, 2, 28, 23, 59, 59).addSeconds(1).toIso(), "2024-02-29T00:00:00Z");
  EXPECT_TRUE(DateTime::isValidCivil(2024, 2, 29, 0, 0, 0));
  EXPECT_FALSE(DateTime::isValidCivil(2023, 2, 29, 0, 0, 0));
  EXPECT_FALSE(DateTime::isValidCivil(2023, 4, 31, 0, 0, 0));
  EXPECT_FALSE(DateTime::isValidCivil(2023, 1, 1, 24, 0, 0));
  EXPECT_EQ(DateTime::minValue().year(), 1);
  EXPECT_DOUBLE_EQ(DateTime::fromCivil(1970, 1, 1).unixSeconds(), 0.0);
  UtcClock::setFixed(d);
  // The clock was fixed at midnight, so 90 seconds later it reads 00:01:30.
  UtcClock::advance(90);
  EXPECT_EQ(UtcClock::now().minute(), 1);
  UtcClock::useSystem();
}

TEST(Time, RealTimeAlwaysAdvances) {
  Time::reset();
  Time::useSteppedRealTime(true);
  float a = Time::realtimeSinceStartup();
  float b = Time::realtimeSinceStartup();
  EXPECT_GT(b, a);  // even with no frame in between
  // A frame of zero length must not set real time back below the last reading.
  Time::beginFrame(0);
  EXPECT_GT(Time::realtimeSinceStartup(), b);
  Time::setTimeScale(0.5f);
  // The scale applies to deltaTime alone: 0.2 s at half speed gives 0.1 s.
  Time::beginFrame(0.2f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
  Time::reset();
}
