/*
 * Derives reduced costs for every variable from the small problem's duals, then decides which
 * variables outside the working set enter and whether the small result settles the whole problem.
 */
#include "cone/pricing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cone {

Pricing price(const ReducedForm& f, const WorkingSet& w, const std::vector<double>& range, const Result& r,
              const std::vector<double>& z1, const WorkingSetSettings& ws) {
  const int nx = f.nx;
  const bool optimal = r.status == Status::kOptimal;
  Pricing out;
  std::vector<double>& rc = out.rc;
  f.apply_ct(z1, rc);
  std::vector<double> ay(static_cast<size_t>(nx), 0.0);
  f.ao.multiply_transpose_add(r.y, ay);
  // The cost term enters only when the small problem is optimal; otherwise the reduced costs come
  // from the dual certificate alone.
  for (int k = 0; k < nx; ++k) rc[k] += ay[k] + (optimal ? f.cx[k] : 0.0);
  double gain = 0.0, scale = 0.0;
  for (int k = 0; k < nx; ++k) scale = std::max(scale, std::abs(optimal ? f.cx[k] : rc[k]));
  for (int k = 0; k < nx; ++k) {
    // Members of the set, fixed variables (range 0) and nonnegative reduced costs cannot improve
    // anything.
    if (w.contains(k) || range[k] == 0.0 || !(rc[k] < 0.0)) continue;
    // An unbounded range with a negative reduced cost makes the possible gain minus infinity, so
    // the problem cannot be settled.
    gain += std::isfinite(range[k]) ? rc[k] * range[k] : -std::numeric_limits<double>::infinity();
    if (rc[k] < -1e-13 * (1.0 + scale)) out.entering.push_back({rc[k], k});
  }
  const double objective = optimal ? r.primal_objective : 0.0;
  // When optimal, settled unless the total gain falls below the tolerance relative to 1 +
  // |objective|; otherwise settled only when nothing enters.
  out.settled = optimal ? !(gain < -ws.improvement_tol * (1.0 + std::abs(objective))) : out.entering.empty();
  return out;
}

}  // namespace cone
