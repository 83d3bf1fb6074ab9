#include "server/RateLimits.h"

#include <gtest/gtest.h>

#include <string>

using rdserver::RateLimits;

TEST(RateLimits, EventsCountForTheirWindowAndThenLeaveWithTheirKeys) {
  RateLimits r(600);
  const int64_t t = 1'700'000'000;
  r.note("a", t);
  r.note("b", t + 100);
  r.note("a", t + 200);
  EXPECT_EQ(r.count("a", t + 200), 2);
  EXPECT_EQ(r.count("b", t + 200), 1);
  EXPECT_EQ(r.count("never", t + 200), 0);
  EXPECT_EQ(r.keys(), 2u);              // a look-up adds no key
  EXPECT_EQ(r.count("a", t + 600), 1);  // an event counts for the window after it, not at its end
  EXPECT_EQ(r.count("b", t + 699), 1);
  EXPECT_EQ(r.count("b", t + 700), 0);
  EXPECT_EQ(r.keys(), 1u);
  EXPECT_EQ(r.count("a", t + 800), 0);
  EXPECT_EQ(r.keys(), 0u);
}

TEST(RateLimits, ManyKeysLeaveInTimeOrderWhateverTheClockDoes) {
  RateLimits r(10);
  const int64_t t = 1'700'000'000;
  for (int i = 0; i < 30000; ++i) r.note("k" + std::to_string(i), t + i / 10000);
  EXPECT_EQ(r.keys(), 30000u);
  EXPECT_EQ(r.count("k0", t + 10), 0);  // the first second's keys are gone
  EXPECT_EQ(r.keys(), 20000u);
  // A clock that steps back: the event is kept with the latest time seen, and leaves with it.
  r.note("late", t);
  EXPECT_EQ(r.count("late", t + 11), 1);
  EXPECT_EQ(r.count("late", t + 12), 0);
  EXPECT_EQ(r.keys(), 0u);
}
