// The relaxation's working set: the first one, and the candidates added
// after each round.
#include <algorithm>
#include <numeric>

#include "quorv/relaxation.h"

namespace quorv {

std::vector<int> Relaxation::first_working_set(const Fixing& fix, const std::vector<int>& work,
                                               const FixingCount& count, std::vector<char>& in_work) const {
  const int n = p_.n();
  // Free candidates only, more of them than there are places.
  std::vector<int> w;
  for (int i : work)
    if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]) {
      in_work[static_cast<size_t>(i)] = 1;
      w.push_back(i);
    }
  if (static_cast<int>(w.size()) > count.open + 1) return w;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int a, int c) { return p_.value[static_cast<size_t>(a)] > p_.value[static_cast<size_t>(c)]; });
  const int want = std::min(count.free, 2 * count.open + 10);
  for (int i : order) {
    if (static_cast<int>(w.size()) >= want) break;
    if (fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]) {
      in_work[static_cast<size_t>(i)] = 1;
      w.push_back(i);
    }
  }
  return w;
}

std::vector<int> Relaxation::priced(const Fixing& fix, const std::vector<int>& work, const std::vector<char>& in_work,
                                    const Eigen::VectorXd& x, double lambda, int open, bool converged) const {
  const int n = p_.n();
  const Eigen::VectorXd ax = b_times(x);
  auto gain_of = [&](int i) { return p_.value[static_cast<size_t>(i)] - lambda * (2.0 * ax[i] + d_[i]); };
  auto outside = [&](int i) { return fix[static_cast<size_t>(i)] == -1 && !in_work[static_cast<size_t>(i)]; };
  std::vector<std::pair<double, int>> gain;
  if (converged) {
    // Reduced gain against the last place's gain inside the working set.
    std::vector<double> hw;
    for (int i : work) hw.push_back(gain_of(i));
    std::sort(hw.begin(), hw.end(), std::greater<double>());
    const double mu = hw[static_cast<size_t>(std::min<int>(open, static_cast<int>(hw.size())) - 1)];
    for (int i = 0; i < n; ++i)
      if (outside(i)) {
        const double g = gain_of(i) - mu;
        if (g > 1e-6 * sd_) gain.push_back({g, i});
      }
  } else {
    // The working set may be too closely related to meet the limit at all,
    // and then its multiplier prices nothing: add the candidates least
    // related to the point instead.
    for (int i = 0; i < n; ++i)
      if (outside(i)) gain.push_back({-(2.0 * ax[i] + d_[i]), i});
  }
  const size_t add = std::min(gain.size(), static_cast<size_t>(std::max(10, open)));
  std::partial_sort(gain.begin(), gain.begin() + static_cast<long>(add), gain.end(), std::greater<>());
  std::vector<int> out;
  for (size_t a = 0; a < add; ++a) out.push_back(gain[a].second);
  return out;
}

}  // namespace quorv
