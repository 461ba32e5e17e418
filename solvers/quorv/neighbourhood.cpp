#include "quorv/neighbourhood.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorv {
namespace {

// A selection with A x kept up to date under exchanges.
struct Current {
  const Problem& p;
  std::vector<int> members;
  std::vector<char> in;
  Eigen::VectorXd ax;
  double q = 0, value = 0;

  Current(const Problem& problem, const std::vector<int>& m) : p(problem), members(m) {
    in.assign(static_cast<size_t>(p.n()), 0);
    ax = Eigen::VectorXd::Zero(p.n());
    for (int i : members) {
      in[static_cast<size_t>(i)] = 1;
      ax += p.a.col(i);
      value += p.value[static_cast<size_t>(i)];
    }
    for (int i : members) q += ax[i];
  }
  double v(int i) const { return p.value[static_cast<size_t>(i)]; }
  // Member at position pos out, candidate j in; q moves by dq.
  void exchange(size_t pos, int j, double dq) {
    const int i = members[pos];
    ax += p.a.col(j) - p.a.col(i);
    in[static_cast<size_t>(i)] = 0;
    in[static_cast<size_t>(j)] = 1;
    members[pos] = j;
    q += dq;
    value += v(j) - v(i);
  }
};

// The best one-for-one exchange by value that keeps the limit; false when
// none adds value.
bool one_for_one(Current& c, double cap, double tiny) {
  double best = tiny;
  size_t pos = 0;
  int jb = -1;
  double dq_best = 0;
  for (size_t a = 0; a < c.members.size(); ++a) {
    const int i = c.members[a];
    const double base = -2.0 * c.ax[i] + c.p.a(i, i);
    const double* col = c.p.a.col(i).data();
    for (int j = 0; j < c.p.n(); ++j) {
      const double dv = c.v(j) - c.v(i);
      if (c.in[static_cast<size_t>(j)] || dv <= best) continue;
      const double dq = base + 2.0 * c.ax[j] + c.p.a(j, j) - 2.0 * col[j];
      if (c.q + dq <= cap) {
        best = dv;
        pos = a;
        jb = j;
        dq_best = dq;
      }
    }
  }
  if (jb < 0) return false;
  c.exchange(pos, jb, dq_best);
  return true;
}

// The best two-for-two exchange by value that keeps the limit, the two in
// taken among the `k` most valuable non-members; false when none adds value.
bool two_for_two(Current& c, double cap, double tiny, int k) {
  std::vector<int> outside;
  for (int j = 0; j < c.p.n(); ++j)
    if (!c.in[static_cast<size_t>(j)]) outside.push_back(j);
  k = std::min<int>(k, static_cast<int>(outside.size()));
  if (k < 2) return false;
  std::partial_sort(outside.begin(), outside.begin() + k, outside.end(), [&](int x, int y) { return c.v(x) > c.v(y); });
  outside.resize(static_cast<size_t>(k));
  const auto& a = c.p.a;
  double best = tiny, dq_best = 0;
  size_t o1 = 0, o2 = 0;
  int in1 = -1, in2 = -1;
  const size_t nm = c.members.size();
  for (size_t u = 0; u < nm; ++u)
    for (size_t w = u + 1; w < nm; ++w) {
      const int i1 = c.members[u], i2 = c.members[w];
      const double vout = c.v(i1) + c.v(i2);
      const double dq_out = -2.0 * (c.ax[i1] + c.ax[i2]) + a(i1, i1) + a(i2, i2) + 2.0 * a(i1, i2);
      for (int x = 0; x < k; ++x) {
        const int j1 = outside[static_cast<size_t>(x)];
        // Non-members come by falling value: no later pair can add more.
        if (c.v(j1) + c.v(j1) - vout <= best) break;
        const double part = dq_out + 2.0 * c.ax[j1] + a(j1, j1) - 2.0 * (a(i1, j1) + a(i2, j1));
        for (int y = x + 1; y < k; ++y) {
          const int j2 = outside[static_cast<size_t>(y)];
          const double dv = c.v(j1) + c.v(j2) - vout;
          if (dv <= best) break;
          const double dq = part + 2.0 * c.ax[j2] + a(j2, j2) + 2.0 * a(j1, j2) - 2.0 * (a(i1, j2) + a(i2, j2));
          if (c.q + dq <= cap) {
            best = dv;
            dq_best = dq;
            o1 = u, o2 = w, in1 = j1, in2 = j2;
          }
        }
      }
    }
  if (in1 < 0) return false;
  const double q_target = c.q + dq_best;
  c.exchange(o1, in1, 0.0);
  c.exchange(o2, in2, 0.0);
  c.q = q_target;
  return true;
}

Selection selection_of(const Problem& p, std::vector<int> members) {
  Selection s;
  std::sort(members.begin(), members.end());
  s.coancestry = selection_quadratic(p, members);
  for (int i : members) s.value += p.value[static_cast<size_t>(i)];
  s.members = std::move(members);
  return s;
}

double value_scale(const Problem& p) {
  double lo = 0, hi = 0;
  if (!p.value.empty()) {
    lo = *std::min_element(p.value.begin(), p.value.end());
    hi = *std::max_element(p.value.begin(), p.value.end());
  }
  return 1e-12 * (1.0 + hi - lo);
}

}  // namespace

Selection exchange_search(const Problem& p, const Selection& s, double pair_budget) {
  const double cap = p.limit();
  if (s.members.empty() || s.coancestry > cap) return s;
  const double tiny = value_scale(p);
  Current c(p, s.members);
  const double out_pairs = 0.5 * double(c.members.size()) * double(c.members.size() - 1);
  const int k = static_cast<int>(std::min<double>(p.n(), std::sqrt(2.0 * pair_budget / std::max(out_pairs, 1.0))));
  for (int round = 0; round < 1000; ++round) {
    while (one_for_one(c, cap, tiny)) {
    }
    if (!two_for_two(c, cap, tiny, k)) break;
  }
  // The incremental x'Ax may drift from the recomputed one: keep only what
  // the matrix confirms.
  Selection out = selection_of(p, c.members);
  return out.coancestry <= cap && out.value > s.value ? out : s;
}

Selection value_dive(const Problem& p, const Fixing& fix) {
  const int n = p.n();
  const double cap = p.limit();
  std::vector<int> members;
  std::vector<char> taken(static_cast<size_t>(n), 0);
  Eigen::VectorXd ax = Eigen::VectorXd::Zero(n);
  double q = 0;
  auto take = [&](int i) {
    q += 2.0 * ax[i] + p.a(i, i);
    ax += p.a.col(i);
    members.push_back(i);
    taken[static_cast<size_t>(i)] = 1;
  };
  std::vector<int> order;
  for (int i = 0; i < n; ++i) {
    if (fix[static_cast<size_t>(i)] == 1) take(i);
    if (fix[static_cast<size_t>(i)] == -1) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int x, int y) { return p.value[static_cast<size_t>(x)] > p.value[static_cast<size_t>(y)]; });
  // Each later member adds at least its diagonal and its relationships to
  // the members so far (relationships are never negative): the sum of the
  // open - 1 smallest such additions, kept sorted between takes.
  std::vector<double> smallest;
  double later = 0;
  auto refresh = [&](int open) {
    smallest.clear();
    for (int j : order)
      if (!taken[static_cast<size_t>(j)]) smallest.push_back(2.0 * ax[j] + p.a(j, j));
    const size_t keep = std::min(smallest.size(), static_cast<size_t>(std::max(open, 0)));
    std::partial_sort(smallest.begin(), smallest.begin() + static_cast<long>(keep), smallest.end());
    smallest.resize(keep);
    later = open > 1 ? std::accumulate(smallest.begin(), smallest.begin() + (open - 1), 0.0) : 0.0;
  };
  int open = p.nx - static_cast<int>(members.size());
  refresh(open);
  for (int i : order) {
    if (open <= 0 || static_cast<int>(smallest.size()) < open) break;
    const double ti = 2.0 * ax[i] + p.a(i, i);
    // Without i's own addition when it is among the smallest.
    double others = later;
    if (open > 1 && ti <= smallest[static_cast<size_t>(open - 2)])
      others += smallest[static_cast<size_t>(open - 1)] - ti;
    if (q + ti + others > cap) continue;
    take(i);
    refresh(--open);
  }
  // Nothing fits any more: the rest by least addition to x'Ax.
  while (open > 0) {
    int best = -1;
    for (int j : order)
      if (!taken[static_cast<size_t>(j)] && (best < 0 || 2.0 * ax[j] + p.a(j, j) < 2.0 * ax[best] + p.a(best, best)))
        best = j;
    if (best < 0) return {};
    take(best);
    --open;
  }
  return selection_of(p, members);
}

Selection dive_selection(const Problem& p, const Fixing& fix) {
  const Selection dive = value_dive(p, fix);
  if (dive.members.empty() || dive.coancestry <= p.limit()) return dive;
  // The dive's members first, then the rest by value.
  double top = 0;
  for (double v : p.value) top = std::max(top, std::abs(v));
  std::vector<double> score(p.value);
  for (int i : dive.members) score[static_cast<size_t>(i)] = 4.0 * top + 1.0 + p.value[static_cast<size_t>(i)];
  return improve_selection(p, score);
}

}  // namespace quorv
