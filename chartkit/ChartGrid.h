#pragma once
#include <cmath>

#include "engine/sys/Numbers.h"

// The beat grid of the chart model: measure m (beats 4m to 4m + 4) has n rows, at 4k/n in measure 0 (k from
// 0 to n - 1) and at 4m + 4k/(n + 1) in later measures (k from 1 to n). The data carry each row as the exact
// value in single precision, written with seven significant digits and read back.
namespace chartgrid {

inline constexpr int kRowCounts[] = {4, 8, 12, 16, 24, 32, 48, 64, 96, 192};

inline float rowBeat(int m, int n, int k) {
  double exact = m == 0 ? 4.0 * k / n : 4.0 * m + 4.0 * k / (n + 1);
  return *eng::num::parseFloat(eng::num::formatGeneral(static_cast<float>(exact), 7));
}
inline int firstRow(int m) { return m == 0 ? 0 : 1; }
inline int lastRow(int m, int n) { return m == 0 ? n - 1 : n; }
inline int measureOf(float beat) { return static_cast<int>(std::floor(beat / 4.0f)); }
// The row of a beat in a measure of n rows, or -1 when it lies on none.
inline int rowOf(int m, int n, float beat) {
  double rel = m == 0 ? beat * n / 4.0 : (beat - 4.0 * m) * (n + 1) / 4.0;
  int k = static_cast<int>(std::lround(rel));
  if (k < firstRow(m) || k > lastRow(m, n)) return -1;
  return rowBeat(m, n, k) == beat ? k : -1;
}

}  // namespace chartgrid
