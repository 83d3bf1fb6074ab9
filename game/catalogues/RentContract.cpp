/*
 * Holds a contract in one of its states and answers whether it still runs, how to word what is
 * left and how many plays that is worth. The two setters choose the type on which the other
 * methods branch. A counted contract goes down through play(), while a dated one is measured
 * against the UTC clock at every question, so nothing has to tick it.
 */
#include "catalogues/RentContract.h"

#include <cmath>
#include <cstdint>

#include "engine/sys/Numbers.h"

namespace {
constexpr int64_t kMicrosPerMinute = 60'000'000;

// Whole days, hours (0 to 23) and minutes (0 to 59) of a span, each truncated toward zero.
struct SpanParts {
  int64_t days, hours, minutes;
};
// 1500 minutes give 1 day, 1 hour and 0 minutes. A span already past gives parts that are zero or
// negative, so a test for any positive part fails for it.
SpanParts partsOf(int64_t us) {
  int64_t totalMinutes = us / kMicrosPerMinute;
  return {totalMinutes / (24 * 60), (totalMinutes / 60) % 24, totalMinutes % 60};
}
SpanParts spanLeft(eng::DateTime expire) { return partsOf(expire.micros() - eng::UtcClock::now().micros()); }
}  // namespace

void RentContract::setContractNumberTimes(int _timesToPlay) {
  Type = 2;
  TimesLeft = _timesToPlay;
}

void RentContract::setContractDate(eng::DateTime _expireDate) {
  ExpireDate = _expireDate;
  Type = 1;
}

bool RentContract::isContractValid() {
  if (Type == 2) {
    if (TimesLeft > 0) return true;
    Type = 0;
    return false;
  }
  if (Type == 1) {
    SpanParts s = spanLeft(ExpireDate);
    if (s.days > 0 || s.hours > 0 || s.minutes > 0) return true;
    Type = 0;
    return false;
  }
  return false;
}

void RentContract::play() {
  if (Type == 2) --TimesLeft;
}

std::string RentContract::getDescriptionTimeLeft() const {
  using eng::num::formatInt;
  if (Type != 1) return formatInt(TimesLeft) + "x duels or tournaments";
  SpanParts s = spanLeft(ExpireDate);
  if (s.days > 0) return formatInt(s.days) + " days, " + formatInt(s.hours) + "H" + formatInt(s.minutes);
  if (s.hours > 0) return formatInt(s.hours) + "H" + formatInt(s.minutes);
  return formatInt(s.minutes) + " minutes";
}

bool RentContract::applyKind(int _contractInd) {
  switch (_contractInd) {
    case 0:
      setContractNumberTimes(5);
      return true;
    case 1:
      setContractDate(eng::UtcClock::now().wholeSeconds().addDays(1));
      return true;
    case 2:
      setContractNumberTimes(10);
      return true;
    case 3:
      setContractNumberTimes(20);
      return true;
    case 4:
      setContractDate(eng::UtcClock::now().wholeSeconds().addDays(7));
      return true;
    case 5:
      setContractNumberTimes(1);
      return true;
    default:
      return false;
  }
}

int RentContract::playsLeft() {
  if (!isContractValid()) return 0;
  if (Type == 2) return TimesLeft;
  SpanParts s = spanLeft(ExpireDate);
  // A full 1440 minutes make 288 plays; with 1439 left the integer division drops the remainder
  // and gives 287.
  return static_cast<int>((s.days * 24 * 60 + s.hours * 60 + s.minutes) / kMinutesPerPlay);
}

int RentContract::playsOfKind(int _contractInd) {
  // Asking about a kind works on a temporary contract, so no contract the player holds is touched.
  RentContract c;
  return c.applyKind(_contractInd) ? c.playsLeft() : 0;
}

// The twenty-play price builds on the already discounted ten-play price. With p5 = 15: 30 less 3
// is 27, then 54 less 10 (10.8 rounded down) is 44, giving {15, 0, 27, 44, 0}.
std::array<int, 5> contractPrices(int p5) {
  auto lessDiscount = [](int twice, float share) {
    float discount = static_cast<float>(twice) * share;
    return twice - static_cast<int>(std::floor(discount));
  };
  int p10 = lessDiscount(2 * p5, 0.1f);
  int p20 = lessDiscount(2 * p10, 0.2f);
  return {p5, 0, p10, p20, 0};
}
