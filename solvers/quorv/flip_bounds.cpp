// Bounds of a node with one free candidate forced to the other side (see
// relaxation.h).
#include <algorithm>
#include <cmath>

#include "quorv/relaxation.h"

namespace quorv {

// Splits the free candidates by h = value - 2 s bx_i - mu d_i: the m largest are in, the rest out,
// and forcing one across swaps it with the neighbour at the boundary. Example: h = 5, 4, 3, 1 and
// m = 2 give base - 5 + 3 for forcing 5 out and base - 4 + 1 for forcing 1 in.
std::vector<Relaxation::Flip> Relaxation::flip_bounds(const Fixing& fix, const Eigen::VectorXd& x, double s,
                                                      double mu) const {
  const int n = p_.n();
  const double L = p_.limit();
  std::vector<Flip> out;
  // mu divides the quadratic term of base.
  if (!(L > 0) || !(mu > 0)) return out;
  const Eigen::VectorXd bx = b_times(x);
  const double xbx = std::max(x.dot(bx), 0.0);
  double fixed_part = 0;
  std::vector<std::pair<double, int>> h;
  for (int i = 0; i < n; ++i) {
    const double hi = p_.value[static_cast<size_t>(i)] - 2.0 * s * bx[i] - mu * d_[i];
    if (fix[static_cast<size_t>(i)] == 1)
      fixed_part += hi;
    else if (fix[static_cast<size_t>(i)] == -1)
      h.push_back({hi, i});
  }
  const int m = count_fixing(fix, p_.nx).open;
  // At least m + 1 free candidates are needed so that first_out exists.
  if (m < 1 || static_cast<int>(h.size()) <= m) return out;
  std::sort(h.begin(), h.end(), std::greater<>());
  double top = 0;
  for (int a = 0; a < m; ++a) top += h[static_cast<size_t>(a)].first;
  const double base = mu * L + s * s * xbx / mu + fixed_part + top;
  const double last_in = h[static_cast<size_t>(m - 1)].first, first_out = h[static_cast<size_t>(m)].first;
  for (size_t a = 0; a < h.size(); ++a) {
    const bool inside = static_cast<int>(a) < m;
    double forced = inside ? base - h[a].first + first_out : base - last_in + h[a].first;
    forced += 1e-10 * (std::abs(forced) + p_.nx * sd_);
    out.push_back({h[a].second, static_cast<int8_t>(inside ? 1 : 0), forced});
  }
  return out;
}

}  // namespace quorv
