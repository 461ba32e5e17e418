// The Lagrangian dual bound of a node from any point (see relaxation.h).
#include <algorithm>
#include <cmath>
#include <numeric>

#include "quorv/golden_section.h"
#include "quorv/relaxation.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Sum of the m largest entries of h over the free candidates.
double top_sum(std::vector<double>& h, int m) {
  if (m <= 0) return 0.0;
  if (m > static_cast<int>(h.size())) return -kInf;
  std::nth_element(h.begin(), h.begin() + (m - 1), h.end(), std::greater<double>());
  return std::accumulate(h.begin(), h.begin() + m, 0.0);
}

}  // namespace

double Relaxation::dual_bound(const Fixing& fix, const Eigen::VectorXd& x, double lambda_hint, double* s_out,
                              double* mu_out) const {
  const int n = p_.n();
  const double L = p_.limit();
  if (!(L > 0)) return -kInf;
  const Eigen::VectorXd bx = b_times(x);
  const double xbx = std::max(x.dot(bx), 0.0);
  const int m = count_fixing(fix, p_.nx).open;
  // The free candidates' terms gathered once: the searches below evaluate
  // the bound some hundred times per call.
  std::vector<double> fv, fb, fd;
  double in_v = 0, in_b = 0, in_d = 0;
  for (int i = 0; i < n; ++i) {
    const int8_t f = fix[static_cast<size_t>(i)];
    if (f == 1) {
      in_v += p_.value[static_cast<size_t>(i)];
      in_b += bx[i];
      in_d += d_[i];
    } else if (f == -1) {
      fv.push_back(p_.value[static_cast<size_t>(i)]);
      fb.push_back(2.0 * bx[i]);
      fd.push_back(d_[i]);
    }
  }
  std::vector<double> h(fv.size());
  auto bound_at = [&](double s, double mu) {
    for (size_t a = 0; a < h.size(); ++a) h[a] = fv[a] - s * fb[a] - mu * fd[a];
    const double fixed_part = in_v - 2.0 * s * in_b - mu * in_d;
    const double quad = s == 0.0 ? 0.0 : (mu > 0 ? s * s * xbx / mu : (xbx > 0 ? kInf : 0.0));
    return mu * L + quad + fixed_part + top_sum(h, m);
  };
  // First mu = tau s, with tau making the second inequality tight at x (it
  // is then the exact dual for a uniform d), searched over s; then a short
  // search over mu alone. Each search runs on a convex function.
  double slack = L;
  for (int i = 0; i < n; ++i) slack -= d_[i] * x[i];
  const double tau = slack > 0 && xbx > 0 ? std::sqrt(xbx / slack) : 1.0;
  double best = kInf;
  double hi = std::max(3.0 * lambda_hint, 1e-12);
  auto along = [&](double s) { return bound_at(s, std::max(tau * s, 1e-300)); };
  while (along(hi) < along(hi * 0.5) && hi < 1e12) hi *= 4.0;
  double best_s = golden_min(along, 0.0, hi, 45, best);
  double best_mu = std::max(tau * best_s, 1e-300);
  for (double cand : {0.0, lambda_hint}) {
    const double v = along(cand);
    if (v < best) {
      best = v;
      best_s = cand;
      best_mu = std::max(tau * cand, 1e-300);
    }
  }
  if (best_s > 0 && !uniform_) {
    double v = kInf;
    const double mu = golden_min([&](double u) { return bound_at(best_s, u); }, 0.25 * best_mu, 4.0 * best_mu, 16, v);
    if (v < best) {
      best = v;
      best_mu = mu;
    }
  }
  if (s_out) *s_out = best_s;
  if (mu_out) *mu_out = best_mu;
  // Rounding in the sums above must not make the bound optimistic.
  return best + 1e-10 * (std::abs(best) + p_.nx * sd_);
}

}  // namespace quorv
