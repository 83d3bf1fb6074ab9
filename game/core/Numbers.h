#pragma once
#include <string>

// Display forms and rounding of numbers, and random index picks. Halves round to the even neighbour.
struct Numbers {
  // Thousands grouped by "," (1,234,567); negative values are written without grouping.
  static std::string format(float val);
  // An index from 0 to count - 1; 0 when count is 1 or less.
  static int randomIndex(int count);
  static float roundDecimals(float val, int decimals);
  // Minutes and seconds, "m:ss".
  static std::string formatSeconds(float seconds);
};
