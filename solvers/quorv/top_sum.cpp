/*
 * Inside [lo, hi] the sum runs over the lines the constructor could not rule out, elsewhere over
 * all lines; each call refills the reused buffer h_ and takes its m largest through top, so calls
 * change state and are not const.
 */
#include "quorv/top_sum.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <numeric>

namespace quorv {

double LinearTopSum::top(std::vector<double>& h, int m) {
  if (m <= 0) return 0.0;
  if (m > static_cast<int>(h.size())) return -std::numeric_limits<double>::infinity();
  // The partial sort puts the m largest first, in no set order, and leaves h reordered.
  std::nth_element(h.begin(), h.begin() + (m - 1), h.end(), std::greater<double>());
  return std::accumulate(h.begin(), h.begin() + m, 0.0);
}

LinearTopSum::LinearTopSum(std::vector<double> a, std::vector<double> b, int m, double lo, double hi)
    : a_(std::move(a)), b_(std::move(b)), m_(m), lo_(lo), hi_(hi) {
  const size_t n = a_.size();
  std::vector<bool> drop(n, false);
  if (m_ > 0 && static_cast<size_t>(m_) < n) {
    // The m best at each end, and how low they reach at both ends.
    for (double at : {lo_, hi_}) {
      std::vector<size_t> order(n);
      std::iota(order.begin(), order.end(), size_t{0});
      auto h = [&](size_t j, double s) { return a_[j] - s * b_[j]; };
      std::nth_element(order.begin(), order.begin() + (m_ - 1), order.end(),
                       [&](size_t x, size_t y) { return h(x, at) > h(y, at); });
      double floor_lo = std::numeric_limits<double>::infinity(), floor_hi = floor_lo;
      for (int k = 0; k < m_; ++k) {
        floor_lo = std::min(floor_lo, h(order[static_cast<size_t>(k)], lo_));
        floor_hi = std::min(floor_hi, h(order[static_cast<size_t>(k)], hi_));
      }
      for (size_t j = 0; j < n; ++j)
        if (h(j, lo_) < floor_lo && h(j, hi_) < floor_hi) drop[j] = true;
    }
  }
  for (size_t j = 0; j < n; ++j)
    if (!drop[j]) {
      kept_a_.push_back(a_[j]);
      kept_b_.push_back(b_[j]);
    }
}

double LinearTopSum::operator()(double s) {
  const bool inside = s >= lo_ && s <= hi_;
  const std::vector<double>& a = inside ? kept_a_ : a_;
  const std::vector<double>& b = inside ? kept_b_ : b_;
  h_.resize(a.size());
  for (size_t j = 0; j < a.size(); ++j) h_[j] = a[j] - s * b[j];
  return top(h_, m_);
}

}  // namespace quorv
