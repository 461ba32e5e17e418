// Golden-section search for the minimum of a convex function on an interval.
//
// Contract: golden_min(f, lo, hi, iterations, best_value) narrows [lo, hi]
// `iterations` times and returns the best point met, its value in best_value.
#pragma once
#include <algorithm>
#include <cmath>

namespace quorv {

template <class F>
double golden_min(F&& f, double lo, double hi, int iterations, double& best_value) {
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double c = hi - g * (hi - lo), d = lo + g * (hi - lo);
  double fc = f(c), fd = f(d);
  for (int it = 0; it < iterations; ++it) {
    if (fc < fd) {
      hi = d;
      d = c;
      fd = fc;
      c = hi - g * (hi - lo);
      fc = f(c);
    } else {
      lo = c;
      c = d;
      fc = fd;
      d = lo + g * (hi - lo);
      fd = f(d);
    }
  }
  best_value = std::min(fc, fd);
  return fc < fd ? c : d;
}

}  // namespace quorv
