/*
 * Picks the first working set greedily in order of increasing cx, ties kept in index order,
 * skipping fixed variables. It stops once both the count and the capacity targets are met.
 */
#include "cone/first_set.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cone {

std::vector<int> first_set(const ReducedForm& f, const WorkingSetSettings& ws) {
  const int nx = f.nx, no = static_cast<int>(f.orow.size());
  std::vector<int> order(static_cast<size_t>(nx));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f.cx[a] < f.cx[b]; });
  std::vector<double> weight(static_cast<size_t>(nx), 0.0);
  double need = 0.0;
  if (no == 1) {
    std::vector<double> ax0(1, 0.0);
    f.ao.multiply_add(f.lower, ax0);
    // With exactly one equality row, a column's weight is its coefficient there, and need is
    // first_capacity times the gap between bo and that row at the lower bounds. Otherwise need
    // stays 0.
    need = ws.first_capacity * std::abs(f.bo[0] - ax0[0]);
    for (int k = 0; k < nx; ++k)
      for (int e = f.ao.colptr[k]; e < f.ao.colptr[k + 1]; ++e) weight[k] = f.ao.values[e];
  }
  std::vector<int> first;
  double capacity = 0.0;
  for (int k : order) {
    const double range = f.upper[k] - f.lower[k];
    if (range == 0.0) continue;
    // Example: first_set 2, need 10, weights 1 and ranges 4. Two variables give capacity 8 and a
    // third gives 12, so the fourth pass stops with three. The size test after the push lets the
    // set reach max_set + 1.
    if (static_cast<int>(first.size()) >= std::min(ws.first_set, nx) && capacity >= need) break;
    first.push_back(k);
    capacity += weight[k] > 0 ? weight[k] * range : 0.0;
    if (static_cast<int>(first.size()) > ws.max_set) break;
  }
  return first;
}

}  // namespace cone
