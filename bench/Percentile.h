#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace rdbench {

// The q-quantile (0 to 1) of the samples, by rank; 0 for none. Reorders `v`.
inline double percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace rdbench
