#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sys/Numbers.h"

// The beat grid of the chart model. Measure m covers beats 4m to 4m + 4 and has n rows, counted from 0: row r
// lies at 4r/n in measure 0, and at 4m + 4(r + 1)/(n + 1) in later measures, whose rows stand off the measure's
// first beat. The data carry each row as the exact value in single precision, written with seven significant
// digits and read back.
namespace chartgrid {

inline constexpr int kRowCounts[] = {4, 8, 12, 16, 24, 32, 48, 64, 96, 192};

inline int measureOf(float beat) { return static_cast<int>(std::floor(beat / 4.0f)); }

// The place of row r in its measure as a fraction of the measure: numerator / denominator.
inline int rowNumerator(int m, int r) { return m == 0 ? r : r + 1; }
inline int rowDenominator(int m, int n) { return m == 0 ? n : n + 1; }

inline float rowBeat(int m, int n, int r) {
  double exact = m == 0 ? 4.0 * r / n : 4.0 * m + 4.0 * (r + 1) / (n + 1);
  return *eng::num::parseFloat(eng::num::formatGeneral(static_cast<float>(exact), 7));
}
// The rows of a measure of n rows, rising.
inline std::vector<float> rowBeats(int m, int n) {
  std::vector<float> v;
  for (int r = 0; r < n; ++r) v.push_back(rowBeat(m, n, r));
  return v;
}
// The row nearest a beat in a measure of n rows; it may lie outside the measure's rows (below 0, from n on).
inline int nearestRow(int m, int n, float beat) {
  double rel = m == 0 ? beat * n / 4.0 : (beat - 4.0 * m) * (n + 1) / 4.0;
  return static_cast<int>(std::lround(rel)) - (m == 0 ? 0 : 1);
}
// The row of a beat in a measure of n rows, or -1 when it lies on none.
inline int rowOf(int m, int n, float beat) {
  int r = nearestRow(m, n, beat);
  if (r < 0 || r >= n) return -1;
  return rowBeat(m, n, r) == beat ? r : -1;
}
// The smallest row count on whose rows every beat given lies (0 when none fits).
inline int rowCountOf(int m, const std::vector<float>& beats) {
  for (int n : kRowCounts)
    if (std::all_of(beats.begin(), beats.end(), [&](float b) { return rowOf(m, n, b) >= 0; })) return n;
  return 0;
}

}  // namespace chartgrid
