/*
 * Compares LinearTopSum with a full descending sort at points before, at both ends of, inside and
 * past its interval [0.5, 3.0].
 */
#include "quorv/top_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace quorv {
namespace {

double plain_top(const std::vector<double>& a, const std::vector<double>& b, int m, double s) {
  std::vector<double> h(a.size());
  for (size_t j = 0; j < a.size(); ++j) h[j] = a[j] - s * b[j];
  std::sort(h.begin(), h.end(), std::greater<double>());
  return std::accumulate(h.begin(), h.begin() + m, 0.0);
}

TEST(LinearTopSum, EqualsTheFullSumInsideAndOutsideItsInterval) {
  // Lines that cross inside the interval, some always below the others.
  std::vector<double> a, b;
  for (int j = 0; j < 40; ++j) {
    a.push_back(std::sin(1.0 + j) * 5.0);
    // Adding 1 to the cosine keeps each slope b in [0, 2].
    b.push_back(std::cos(2.0 + 3 * j) + 1.0);
  }
  // Each m is below the 40 lines, so the constructor's pruning is always in play.
  for (int m : {1, 5, 17, 39}) {
    LinearTopSum top(a, b, m, 0.5, 3.0);
    for (double s : {0.0, 0.5, 0.9, 1.7, 2.99, 3.0, 6.0})
      EXPECT_NEAR(top(s), plain_top(a, b, m, s), 1e-12) << "m " << m << " s " << s;
  }
}

}  // namespace
}  // namespace quorv
