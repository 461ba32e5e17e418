#include "quorv/coancestry_floor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace quorv {

CoancestryFloor::CoancestryFloor(const Problem& p) : p_(p) {
  const int n = p.n();
  const int k = std::max(0, std::min(p.nx - 1, n - 1));
  smallest_ = Eigen::MatrixXd::Zero(k + 1, n);
  std::vector<double> row;
  for (int i = 0; i < n && k > 0; ++i) {
    row.clear();
    for (int j = 0; j < n; ++j)
      if (j != i) row.push_back(p.a(j, i));
    std::nth_element(row.begin(), row.begin() + (k - 1), row.end());
    std::sort(row.begin(), row.begin() + k);
    for (int a = 0; a < k; ++a) smallest_(a + 1, i) = smallest_(a, i) + row[static_cast<size_t>(a)];
  }
}

double CoancestryFloor::lower(const Fixing& fix) const {
  const int n = p_.n();
  std::vector<int> in;
  for (int i = 0; i < n; ++i)
    if (fix[static_cast<size_t>(i)] == 1) in.push_back(i);
  double fixed = 0;
  for (int f : in)
    for (int g : in) fixed += p_.a(f, g);
  const int m = p_.nx - static_cast<int>(in.size());
  if (m <= 0) return fixed;
  std::vector<double> g;
  for (int i = 0; i < n; ++i) {
    if (fix[static_cast<size_t>(i)] != -1) continue;
    double gi = p_.a(i, i) + smallest_(std::min<Eigen::Index>(m - 1, smallest_.rows() - 1), i);
    for (int f : in) gi += 2.0 * p_.a(f, i);
    g.push_back(gi);
  }
  if (static_cast<int>(g.size()) < m) return std::numeric_limits<double>::infinity();
  std::nth_element(g.begin(), g.begin() + (m - 1), g.end());
  return fixed + std::accumulate(g.begin(), g.begin() + m, 0.0);
}

bool CoancestryFloor::excludes(const Fixing& fix) const {
  const double limit = p_.limit();
  // Rounding in the sums must not exclude a selection that fits.
  return lower(fix) > limit + 1e-9 * (std::abs(limit) + 1.0);
}

double CoancestryFloor::convex_lower(const Fixing& fix, const Eigen::VectorXd& d, int iterations) const {
  const int n = p_.n();
  const double limit = p_.limit();
  int fixed_in = 0, free_count = 0;
  for (int8_t f : fix) {
    fixed_in += (f == 1);
    free_count += (f == -1);
  }
  const int m = p_.nx - fixed_in;
  if (m < 0 || free_count < m) return std::numeric_limits<double>::infinity();
  if (d.size() != n) return -std::numeric_limits<double>::infinity();
  // B x with B = A - D, over the point's support.
  auto b_times = [&](const Eigen::VectorXd& x) {
    Eigen::VectorXd bx = -d.cwiseProduct(x);
    for (int j = 0; j < n; ++j)
      if (x[j] != 0.0) bx.noalias() += x[j] * p_.a.col(j);
    return bx;
  };
  // The cheapest vertex for the linear function g: fixed-in plus the m free
  // candidates of smallest g.
  std::vector<std::pair<double, int>> order;
  auto vertex = [&](const Eigen::VectorXd& g, Eigen::VectorXd& s) {
    order.clear();
    s = Eigen::VectorXd::Zero(n);
    for (int i = 0; i < n; ++i) {
      if (fix[static_cast<size_t>(i)] == 1)
        s[i] = 1.0;
      else if (fix[static_cast<size_t>(i)] == -1)
        order.push_back({g[i], i});
    }
    if (m > 0) {
      std::nth_element(order.begin(), order.begin() + (m - 1), order.end());
      for (int a = 0; a < m; ++a) s[order[static_cast<size_t>(a)].second] = 1.0;
    }
  };
  Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
  for (int i = 0; i < n; ++i) {
    if (fix[static_cast<size_t>(i)] == 1)
      x[i] = 1.0;
    else if (fix[static_cast<size_t>(i)] == -1)
      x[i] = double(m) / free_count;
  }
  Eigen::VectorXd bx = b_times(x), s;
  double best = -std::numeric_limits<double>::infinity();
  for (int it = 0; it < iterations; ++it) {
    const Eigen::VectorXd g = 2.0 * bx + d;
    const double q = x.dot(bx) + d.dot(x);
    vertex(g, s);
    const double tangent_min = q + g.dot(s - x);
    best = std::max(best, tangent_min);
    if (best > limit || q <= limit) break;
    const Eigen::VectorXd dir = s - x;
    const Eigen::VectorXd bdir = b_times(s) - bx;
    const double curv = dir.dot(bdir);
    const double slope = g.dot(dir);
    if (!(slope < 0)) break;
    const double step = curv > 0 ? std::min(1.0, -slope / (2.0 * curv)) : 1.0;
    x += step * dir;
    bx += step * bdir;
  }
  // Rounding in the sums must not raise the floor.
  return best - 1e-9 * (std::abs(best) + std::abs(limit) + 1.0);
}

bool CoancestryFloor::convex_excludes(const Fixing& fix, const Eigen::VectorXd& d) const {
  return convex_lower(fix, d) > p_.limit();
}

}  // namespace quorv
