/*
 * Maps solver statuses to integer codes and readable names, and checks a returned point against
 * its problem. verify_solution tests the length, finiteness, equalities, orthant rows and each
 * second-order cone in turn. It returns the first failure with its size and limit, or an empty
 * string.
 */
#include "cone/status.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cone {

int code(Status s) { return static_cast<int>(s); }

std::string describe(Status s) {
  switch (s) {
    case Status::kOptimal:
      return "optimal";
    case Status::kPrimalInfeasible:
      return "primal infeasible";
    case Status::kDualInfeasible:
      return "dual infeasible (unbounded)";
    case Status::kIterationLimit:
      return "iteration limit reached";
    case Status::kSearchDirection:
      return "numerical problem in the search direction";
    case Status::kOutsideCone:
      return "numerical problem: iterate outside the cone";
    case Status::kUnknown:
      return "unknown problem";
  }
  return "unknown problem";
}

namespace {
std::string figure(const char* what, double value, double limit) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %.3e exceeds the tolerance %.3e", what, value, limit);
  return buf;
}
}  // namespace

std::string verify_solution(const Problem& P, const std::vector<double>& x, double tol) {
  if (static_cast<int>(x.size()) != P.n) return "solution has the wrong length";
  for (double v : x)
    if (!std::isfinite(v)) return "solution holds a value that is not finite";
  std::vector<double> ax(static_cast<size_t>(P.p()), 0.0);
  P.A.multiply_add(x, ax);
  // Both scales start at 1, so a limit never falls below tol: with every b zero and tol 1e-8, any
  // equality residual above 1e-8 fails.
  double bscale = 1.0, worst = 0.0;
  for (int i = 0; i < P.p(); ++i) {
    bscale = std::max(bscale, std::abs(P.b[i]));
    worst = std::max(worst, std::abs(ax[i] - P.b[i]));
  }
  if (worst > tol * bscale) return figure("equality residual", worst, tol * bscale);
  std::vector<double> s = P.h;
  std::vector<double> gx(static_cast<size_t>(P.m()), 0.0);
  P.G.multiply_add(x, gx);
  for (int i = 0; i < P.m(); ++i) s[i] -= gx[i];
  // With h_i = 5 and tol 1e-8, s_i may go down to -5e-8.
  for (int i = 0; i < P.l; ++i) {
    double limit = tol * std::max(1.0, std::abs(P.h[i]));
    if (s[i] < -limit) return figure("bound violation", -s[i], limit);
  }
  // Each cone takes q consecutive rows after the orthant ones, and s at its first row must reach
  // the norm of the rest. For s = (1, 3, 4), the tail norm is 5 and the excess is 4.
  int start = P.l;
  for (int q : P.soc) {
    double tail = 0.0, hnorm = 0.0;
    for (int i = start; i < start + q; ++i) hnorm += P.h[i] * P.h[i];
    for (int i = start + 1; i < start + q; ++i) tail += s[i] * s[i];
    double excess = std::sqrt(tail) - s[start];
    double limit = tol * std::max(1.0, std::sqrt(hnorm));
    if (excess > limit) return figure("second-order cone violation", excess, limit);
    start += q;
  }
  return {};
}

}  // namespace cone
