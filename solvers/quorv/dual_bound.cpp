// The Lagrangian dual bound of a node from any point (see relaxation.h).
#include <algorithm>
#include <cmath>
#include <numeric>

#include "quorv/golden_section.h"
#include "quorv/relaxation.h"
#include "quorv/top_sum.h"

namespace quorv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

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
  // Everything but the free candidates' top sum.
  auto outside_sum = [&](double s, double mu) {
    const double fixed_part = in_v - 2.0 * s * in_b - mu * in_d;
    const double quad = s == 0.0 ? 0.0 : (mu > 0 ? s * s * xbx / mu : (xbx > 0 ? kInf : 0.0));
    return mu * L + quad + fixed_part;
  };
  // First mu = tau s, with tau making the second inequality tight at x (it
  // is then the exact dual for a uniform d), searched over s; then a short
  // search over mu alone. Each search runs on a convex function, and along
  // each the free terms are linear in the one parameter.
  double slack = L;
  for (int i = 0; i < n; ++i) slack -= d_[i] * x[i];
  const double tau = slack > 0 && xbx > 0 ? std::sqrt(xbx / slack) : 1.0;
  std::vector<double> slope(fv.size());
  for (size_t a = 0; a < fv.size(); ++a) slope[a] = fb[a] + tau * fd[a];
  double best = kInf;
  double hi = std::max(3.0 * lambda_hint, 1e-12);
  LinearTopSum whole(fv, slope, m, 0.0, 0.0);
  auto along_whole = [&](double s) { return outside_sum(s, std::max(tau * s, 1e-300)) + whole(s); };
  while (along_whole(hi) < along_whole(hi * 0.5) && hi < 1e12) hi *= 4.0;
  LinearTopSum top_along(fv, slope, m, 0.0, hi);
  auto along = [&](double s) { return outside_sum(s, std::max(tau * s, 1e-300)) + top_along(s); };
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
    std::vector<double> at_s(fv.size());
    for (size_t a = 0; a < fv.size(); ++a) at_s[a] = fv[a] - best_s * fb[a];
    LinearTopSum top_mu(std::move(at_s), fd, m, 0.25 * best_mu, 4.0 * best_mu);
    double v = kInf;
    const double mu =
        golden_min([&](double u) { return outside_sum(best_s, u) + top_mu(u); }, 0.25 * best_mu, 4.0 * best_mu, 16, v);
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
