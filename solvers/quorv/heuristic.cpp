#include "quorv/heuristic.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorv {

double selection_quadratic(const Problem& p, const std::vector<int>& members) {
  double q = 0;
  for (int i : members)
    for (int j : members) q += p.a(i, j);
  return q;
}

namespace {

// A selection with x'Ax and A x kept up to date under swaps.
class SwapState {
 public:
  SwapState(const Problem& p, std::vector<int> s) : p_(p), s_(std::move(s)) {
    const int n = p.n();
    in_.assign(static_cast<size_t>(n), 0);
    ax_ = Eigen::VectorXd::Zero(n);
    for (int i : s_) {
      in_[static_cast<size_t>(i)] = 1;
      ax_ += p.a.col(i);
    }
    q_ = 0;
    for (int i : s_) q_ += ax_[i];
    value_ = 0;
    for (int i : s_) value_ += p.value[static_cast<size_t>(i)];
  }
  double q() const { return q_; }
  double value() const { return value_; }
  const std::vector<int>& members() const { return s_; }

  // Best swap by `score(dv, dq)`, among those accepted by `ok(dv, nq)`;
  // false when no swap scores above `floor`.
  template <class Score, class Ok>
  bool best_swap(Score score, Ok ok, double floor, size_t& pos, int& jb) const {
    const int n = p_.n();
    double best = floor;
    jb = -1;
    for (size_t a = 0; a < s_.size(); ++a) {
      const int i = s_[a];
      const double base = -2.0 * ax_[i] + p_.a(i, i);
      const double* col = p_.a.col(i).data();
      const double vi = p_.value[static_cast<size_t>(i)];
      for (int j = 0; j < n; ++j) {
        if (in_[static_cast<size_t>(j)]) continue;
        const double dq = base + 2.0 * ax_[j] + p_.a(j, j) - 2.0 * col[j];
        const double dv = p_.value[static_cast<size_t>(j)] - vi;
        const double sc = score(dv, dq);
        if (sc > best && ok(dv, q_ + dq)) {
          best = sc;
          pos = a;
          jb = j;
        }
      }
    }
    return jb >= 0;
  }

  void swap_in(size_t pos, int j) {
    const int i = s_[pos];
    q_ += -2.0 * ax_[i] + p_.a(i, i) + 2.0 * ax_[j] + p_.a(j, j) - 2.0 * p_.a(i, j);
    value_ += p_.value[static_cast<size_t>(j)] - p_.value[static_cast<size_t>(i)];
    ax_ -= p_.a.col(i);
    ax_ += p_.a.col(j);
    in_[static_cast<size_t>(i)] = 0;
    in_[static_cast<size_t>(j)] = 1;
    s_[pos] = j;
  }

 private:
  const Problem& p_;
  std::vector<int> s_;
  std::vector<char> in_;
  Eigen::VectorXd ax_;
  double q_ = 0, value_ = 0;
};

constexpr int kMaxSteps = 100000;

// Ascent on value - rho * x'Ax.
void penalised_ascent(SwapState& st, double rho, double tiny) {
  size_t pos = 0;
  int j = -1;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (!st.best_swap([rho](double dv, double dq) { return dv - rho * dq; }, [](double, double) { return true; }, tiny,
                      pos, j))
      break;
    st.swap_in(pos, j);
  }
}

// Lowers x'Ax until the limit holds: a swap that reaches it with the most
// value, else the one that lowers x'Ax the most.
bool repair(SwapState& st, double cap, double tiny) {
  size_t pos = 0;
  int j = -1;
  for (int step = 0; st.q() > cap && step < kMaxSteps; ++step) {
    if (st.best_swap([](double dv, double) { return dv; }, [cap](double, double nq) { return nq <= cap; }, -1e300, pos,
                     j)) {
      st.swap_in(pos, j);
      break;
    }
    if (!st.best_swap([](double, double dq) { return -dq; }, [](double, double) { return true; }, tiny, pos, j))
      return false;
    st.swap_in(pos, j);
  }
  return st.q() <= cap;
}

// Steepest ascent in value over swaps that keep the limit.
void feasible_ascent(SwapState& st, double cap, double tiny) {
  size_t pos = 0;
  int j = -1;
  for (int step = 0; step < kMaxSteps; ++step) {
    if (!st.best_swap([](double dv, double) { return dv; }, [cap](double, double nq) { return nq <= cap; }, tiny, pos,
                      j))
      break;
    st.swap_in(pos, j);
  }
}

}  // namespace

Selection improve_selection(const Problem& p, const std::vector<double>& score, double rho_hint) {
  const int n = p.n();
  const int nx = p.nx;
  if (nx > n || nx < 1) return {};
  // The incremental x'Ax may drift from the recomputed one; the final check
  // recomputes it, so the returned selection is feasible as the caller sees it.
  const double cap = p.limit();
  double sd = 0, mean = 0;
  for (double v : p.value) mean += v;
  mean /= n;
  for (double v : p.value) sd += (v - mean) * (v - mean);
  sd = std::sqrt(sd / n);
  const double tiny = 1e-12 * (1.0 + sd);

  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int c) {
    if (score[static_cast<size_t>(a)] != score[static_cast<size_t>(c)])
      return score[static_cast<size_t>(a)] > score[static_cast<size_t>(c)];
    return p.value[static_cast<size_t>(a)] > p.value[static_cast<size_t>(c)];
  });
  const std::vector<int> start(order.begin(), order.begin() + nx);

  Selection best;
  double best_value = -1e300;
  auto finish = [&](SwapState st) {
    if (!repair(st, cap, tiny)) return;
    feasible_ascent(st, cap, tiny);
    if (st.value() <= best_value) return;
    std::vector<int> m = st.members();
    std::sort(m.begin(), m.end());
    const double q = selection_quadratic(p, m);
    if (q > cap) return;
    best_value = st.value();
    best.members = std::move(m);
    best.coancestry = q;
    best.value = 0;
    for (int i : best.members) best.value += p.value[static_cast<size_t>(i)];
  };

  SwapState plain(p, start);
  finish(plain);

  // Penalised ascents: bisection on rho between a penalty that leaves the
  // limit broken and one that keeps it.
  double rho = rho_hint > 0 ? rho_hint : sd * nx / std::max(cap, 1e-300);
  SwapState st(p, start);
  double lo = 0, hi = -1;
  for (int it = 0; it < 40 && hi < 0; ++it) {
    penalised_ascent(st, rho, tiny);
    if (st.q() <= cap) {
      hi = rho;
      finish(st);
    } else {
      lo = rho;
      rho *= 2.0;
    }
  }
  if (hi < 0) return best;
  for (int it = 0; it < 12 && hi - lo > 1e-3 * hi; ++it) {
    const double mid = lo > 0 ? std::sqrt(lo * hi) : 0.5 * hi;
    penalised_ascent(st, mid, tiny);
    if (st.q() <= cap) {
      hi = mid;
      finish(st);
    } else {
      lo = mid;
    }
  }
  return best;
}

}  // namespace quorv
