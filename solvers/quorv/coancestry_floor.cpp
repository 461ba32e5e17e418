/*
 * Bounds the coancestry and value of the selections that complete a search node. The constructor
 * tabulates prefix sums of each candidate's smallest relationships. contributions() turns a node's
 * fixings into a fixed-in block plus a least cost g per free candidate, which lower(), fix_out()
 * and value_bound() combine. convex_lower() works on its own, with Frank-Wolfe steps on a convex
 * form of x'Ax; the Problem is held by reference and must outlive the floor.
 */
#include "quorv/coancestry_floor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "quorv/golden_section.h"
#include "quorv/top_sum.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

CoancestryFloor::CoancestryFloor(const Problem& p) : p_(p) {
  const int n = p.n();
  // A candidate needs at most NX - 1 partners and has only n - 1 others; with k = 0 the table is
  // one row of zeros.
  const int k = std::max(0, std::min(p.nx - 1, n - 1));
  smallest_ = Eigen::MatrixXd::Zero(k + 1, n);
  std::vector<double> row;
  for (int i = 0; i < n && k > 0; ++i) {
    row.clear();
    for (int j = 0; j < n; ++j)
      if (j != i) row.push_back(p.a(j, i));
    // With k = 2 and off-diagonal entries 0.5, 0.25, 0, 0.125 the first two read 0, 0.125, so
    // smallest_(1, i) = 0 and smallest_(2, i) = 0.125.
    std::nth_element(row.begin(), row.begin() + (k - 1), row.end());
    std::sort(row.begin(), row.begin() + k);
    for (int a = 0; a < k; ++a) smallest_(a + 1, i) = smallest_(a, i) + row[static_cast<size_t>(a)];
  }
}

CoancestryFloor::Contributions CoancestryFloor::contributions(const Fixing& fix) const {
  Contributions c;
  c.m = count_fixing(fix, p_.nx).open;
  const int n = p_.n();
  std::vector<int> in;
  for (int i = 0; i < n; ++i)
    if (fix[static_cast<size_t>(i)] == 1) in.push_back(i);
  for (int f : in)
    for (int h : in) c.fixed += p_.a(f, h);
  if (c.m <= 0) return c;
  // Each of the m free members counts its m - 1 smallest relationships once, which together cover
  // both directions of every free pair.
  const Eigen::Index k = std::min<Eigen::Index>(c.m - 1, smallest_.rows() - 1);
  for (int i = 0; i < n; ++i) {
    if (fix[static_cast<size_t>(i)] != -1) continue;
    double gi = p_.a(i, i) + smallest_(k, i);
    // Relationships to fixed-in members appear only in the free candidate's g, so they count twice
    // here.
    for (int f : in) gi += 2.0 * p_.a(f, i);
    c.free.push_back(i);
    c.g.push_back(gi);
  }
  return c;
}

double CoancestryFloor::lower(const Fixing& fix) const {
  auto [m, fixed, free, g] = contributions(fix);
  if (m <= 0) return fixed;
  if (static_cast<int>(g.size()) < m) return kInf;
  std::nth_element(g.begin(), g.begin() + (m - 1), g.end());
  // Example: fixed 1.0, g = 1.2, 1.5, 1.1 and m = 2 give 1.0 + 1.1 + 1.2 = 3.3.
  return fixed + std::accumulate(g.begin(), g.begin() + m, 0.0);
}

double CoancestryFloor::slack_limit() const {
  const double limit = p_.limit();
  // Rounding in the sums must not exclude a selection that fits.
  return limit + 1e-9 * (std::abs(limit) + 1.0);
}

bool CoancestryFloor::excludes(const Fixing& fix) const { return lower(fix) > slack_limit(); }

int CoancestryFloor::fix_out(Fixing& fix) const {
  const auto [m, fixed, free, g] = contributions(fix);
  if (m <= 0 || static_cast<int>(g.size()) <= m) return 0;
  // Any selection holding i costs at least fixed + g_i + the m - 1 smallest
  // g of the others (relationships are never negative).
  std::vector<double> sorted = g;
  std::nth_element(sorted.begin(), sorted.begin() + m, sorted.end());
  // sorted[0 .. m] now holds the m + 1 smallest g in ascending order; first sums the m - 1
  // smallest, which is zero when m = 1.
  std::sort(sorted.begin(), sorted.begin() + m + 1);
  const double first = std::accumulate(sorted.begin(), sorted.begin() + (m - 1), 0.0);
  const double cap = slack_limit();
  int fixed_out = 0;
  for (size_t a = 0; a < free.size(); ++a) {
    // The m - 1 smallest of the others, by value: g_a's place goes to the
    // next one when g_a is among them.
    double others = first;
    // Example: g = 1, 2, 3, 4 and m = 3 give first = 3; for g_a = 1 the others become 2 + 3 = 5,
    // for g_a = 3 they stay 1 + 2 = 3.
    if (m > 1 && g[a] <= sorted[static_cast<size_t>(m - 2)]) others += sorted[static_cast<size_t>(m - 1)] - g[a];
    if (fixed + g[a] + others > cap) {
      // g and sorted are not recomputed, so the others still include candidates fixed out earlier
      // in this loop.
      fix[static_cast<size_t>(free[a])] = 0;
      ++fixed_out;
    }
  }
  return fixed_out;
}

double CoancestryFloor::value_bound(const Fixing& fix) const {
  const auto [m, fixed, free, g] = contributions(fix);
  double in_value = 0;
  for (int i = 0; i < p_.n(); ++i)
    if (fix[static_cast<size_t>(i)] == 1) in_value += p_.value[static_cast<size_t>(i)];
  if (m < 0 || static_cast<int>(g.size()) < m) return -kInf;
  const double room = slack_limit() - fixed;
  if (m == 0) return room >= 0 ? in_value : -kInf;
  // For every lambda >= 0: value <= lambda room + the m largest v - lambda g.
  std::vector<double> v(g.size());
  for (size_t a = 0; a < g.size(); ++a) v[a] = p_.value[static_cast<size_t>(free[a])];
  LinearTopSum whole(v, g, m, 0.0, 0.0);
  auto dual_whole = [&](double lambda) { return lambda * room + whole(lambda); };
  double hi = 1.0;
  while (dual_whole(2.0 * hi) < dual_whole(hi) && hi < 1e12) hi *= 2.0;
  LinearTopSum top(std::move(v), std::move(g), m, 0.0, 2.0 * hi);
  auto dual = [&](double lambda) { return lambda * room + top(lambda); };
  double best = dual(0.0);
  golden_min(dual, 0.0, 2.0 * hi, 50, best);
  // Every lambda >= 0 gives a valid bound, so the smaller of the golden-section result and lambda
  // = 0 is kept.
  best = std::min(best, dual(0.0));
  // Rounding in the sums must not make the bound optimistic.
  double spread = 0;
  for (double value : p_.value) spread = std::max(spread, std::abs(value));
  return in_value + best + 1e-10 * (std::abs(best) + p_.nx * spread);
}

double CoancestryFloor::convex_lower(const Fixing& fix, const Eigen::VectorXd& d, int iterations) const {
  const int n = p_.n();
  const double limit = p_.limit();
  const FixingCount count = count_fixing(fix, p_.nx);
  const int m = count.open;
  if (!count.completable()) return kInf;
  if (d.size() != n) return -kInf;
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
      x[i] = double(m) / count.free;
  }
  Eigen::VectorXd bx = b_times(x), s;
  double best = -kInf;
  for (int it = 0; it < iterations; ++it) {
    const Eigen::VectorXd g = 2.0 * bx + d;
    const double q = x.dot(bx) + d.dot(x);
    vertex(g, s);
    const double tangent_min = q + g.dot(s - x);
    best = std::max(best, tangent_min);
    // A floor above the limit proves exclusion; once q at the point is within the limit, no
    // tangent floor can pass it, since with A - D positive semidefinite each lies below q.
    if (best > limit || q <= limit) break;
    const Eigen::VectorXd dir = s - x;
    const Eigen::VectorXd bdir = b_times(s) - bx;
    const double curv = dir.dot(bdir);
    const double slope = g.dot(dir);
    // A slope that is not negative (or NaN) means no vertex improves on x, so the floor at x is
    // final.
    if (!(slope < 0)) break;
    // Exact line search on q(x + t dir) = q + t slope + t^2 curv, capped at the vertex.
    const double step = curv > 0 ? std::min(1.0, -slope / (2.0 * curv)) : 1.0;
    x += step * dir;
    bx += step * bdir;
  }
  // Rounding in the sums must not raise the floor.
  return best - 1e-9 * (std::abs(best) + std::abs(limit) + 1.0);
}

bool CoancestryFloor::convex_excludes(const Fixing& fix, const Eigen::VectorXd& d) const {
  // Compared with the raw limit: convex_lower has already lowered its floor for rounding.
  return convex_lower(fix, d) > p_.limit();
}

}  // namespace quorv
