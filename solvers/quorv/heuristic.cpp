#include "heuristic.h"

#include <algorithm>
#include <numeric>

namespace quorv {

double selection_quadratic(const Problem& p, const std::vector<int>& members) {
  double q = 0;
  for (int i : members)
    for (int j : members) q += p.a(i, j);
  return q;
}

Selection improve_selection(const Problem& p, const std::vector<double>& score) {
  const int n = p.n();
  const int nx = p.nx;
  if (nx > n) return {};
  const double b = p.limit();
  // The incremental x'Ax may drift from the recomputed one; the final check
  // below recomputes it, so the returned selection is feasible as the caller sees it.
  const double cap = b;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int c) {
    if (score[static_cast<size_t>(a)] != score[static_cast<size_t>(c)])
      return score[static_cast<size_t>(a)] > score[static_cast<size_t>(c)];
    return p.value[static_cast<size_t>(a)] > p.value[static_cast<size_t>(c)];
  });
  std::vector<char> in(static_cast<size_t>(n), 0);
  std::vector<int> s(order.begin(), order.begin() + nx);
  for (int i : s) in[static_cast<size_t>(i)] = 1;
  // ax[j] = sum over members i of A(j, i).
  Eigen::VectorXd ax = Eigen::VectorXd::Zero(n);
  for (int i : s) ax += p.a.col(i);
  double q = 0;
  for (int i : s) q += ax[i];
  const auto& v = p.value;

  auto swap_in = [&](size_t pos, int j) {
    const int i = s[pos];
    q = q - 2.0 * ax[i] + p.a(i, i) + 2.0 * ax[j] + p.a(j, j) - 2.0 * p.a(i, j);
    ax -= p.a.col(i);
    ax += p.a.col(j);
    in[static_cast<size_t>(i)] = 0;
    in[static_cast<size_t>(j)] = 1;
    s[pos] = j;
  };

  // Repair: a swap that reaches the limit with the most value, else the one
  // that lowers x'Ax the most.
  for (int step = 0; q > cap && step < 10 * n; ++step) {
    double best_q = q, best_v = -1e300, best_fit_v = -1e300;
    size_t pos_q = 0, pos_fit = 0;
    int j_q = -1, j_fit = -1;
    for (size_t a = 0; a < s.size(); ++a) {
      const int i = s[a];
      const double base = q - 2.0 * ax[i] + p.a(i, i);
      const double* col = p.a.col(i).data();
      for (int j = 0; j < n; ++j) {
        if (in[static_cast<size_t>(j)]) continue;
        const double nq = base + 2.0 * ax[j] + p.a(j, j) - 2.0 * col[j];
        const double dv = v[static_cast<size_t>(j)] - v[static_cast<size_t>(i)];
        if (nq <= cap && dv > best_fit_v) { best_fit_v = dv; pos_fit = a; j_fit = j; }
        if (nq < best_q || (nq == best_q && dv > best_v)) { best_q = nq; best_v = dv; pos_q = a; j_q = j; }
      }
    }
    if (j_fit >= 0) swap_in(pos_fit, j_fit);
    else if (j_q >= 0) swap_in(pos_q, j_q);
    else return {};
  }
  if (q > cap) return {};

  // Steepest ascent in value over swaps that keep the limit.
  for (int step = 0; step < 10 * n; ++step) {
    double best_dv = 0;
    size_t pos = 0;
    int jb = -1;
    for (size_t a = 0; a < s.size(); ++a) {
      const int i = s[a];
      const double base = q - 2.0 * ax[i] + p.a(i, i);
      const double* col = p.a.col(i).data();
      const double vi = v[static_cast<size_t>(i)];
      for (int j = 0; j < n; ++j) {
        const double dv = v[static_cast<size_t>(j)] - vi;
        if (dv <= best_dv || in[static_cast<size_t>(j)]) continue;
        if (base + 2.0 * ax[j] + p.a(j, j) - 2.0 * col[j] <= cap) { best_dv = dv; pos = a; jb = j; }
      }
    }
    if (jb < 0) break;
    swap_in(pos, jb);
  }
  Selection out;
  out.members = s;
  std::sort(out.members.begin(), out.members.end());
  out.coancestry = selection_quadratic(p, out.members);
  if (out.coancestry > b) return {};
  for (int i : out.members) out.value += v[static_cast<size_t>(i)];
  return out;
}

}  // namespace quorv
