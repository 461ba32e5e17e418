/*
 * Maps the result of a working set's small problem back to the whole problem. cone_duals rebuilds
 * the cone's tail duals z1 from the small problem's cone rows. extend_solution then places x, y,
 * z, s and both objectives, using z1 both as the cone's tail and, through g1g, to form the duals
 * of the rows in rrow.
 */
#include "cone/extend_solution.h"

#include <algorithm>

#include "cone/vectors.h"

namespace cone {

void cone_duals(const WorkingSet& w, const CompressedProblem& s, const Result& r, std::vector<double>& z1) {
  Eigen::VectorXd zvec(s.rows);
  // The small problem's z holds its l orthant rows, then the cone head at index l, then the `rows`
  // compressed tail entries, then the last cone entry at l + 1 + rows.
  for (int i = 0; i < s.rows; ++i) zvec[i] = r.z[s.problem.l + 1 + i];
  w.apply_c(s.pseudo_inverse(zvec), z1);
  if (s.kappa_root > 0.0) {
    const double along = r.z[s.problem.l + 1 + s.rows] / s.kappa_root;
    for (size_t i = 0; i < z1.size(); ++i) z1[i] += along * s.e0perp[i];
  }
}

void extend_solution(const Problem& P, const ReducedForm& f, const WorkingSet& w, const CompressedProblem& s,
                     const BasePoint& base, const Result& r, const std::vector<double>& z1,
                     const std::vector<double>& rc, Result& out) {
  using Vec = std::vector<double>;
  const int nx = f.nx, no = static_cast<int>(f.orow.size()), n = w.size();
  out.x.assign(static_cast<size_t>(P.n), 0.0);
  // A result that is not optimal leaves out.x zero, so s below comes out as h.
  if (r.status == Status::kOptimal) {
    Vec x = base.x0;
    for (int b = 0; b < n; ++b) x[w.members()[b]] += r.x[b];
    const Vec g = f.g_of(x);
    for (int k = 0; k < nx; ++k) out.x[f.xcol[k]] = x[k];
    for (int t = 0; t < f.ng; ++t) out.x[f.gcol[t]] = g[t];
  }
  out.y.assign(static_cast<size_t>(P.p()), 0.0);
  for (int i = 0; i < no; ++i) out.y[f.orow[i]] = r.y[i];
  Vec yr(static_cast<size_t>(f.ng), 0.0);
  // yr = -g1g' z1; a transposed triangular solve then gives the duals of the rows in rrow.
  f.g1g.multiply_transpose_add(z1, yr);
  for (double& e : yr) e = -e;
  f.solve_upper_transpose(yr);
  for (int t = 0; t < f.ng; ++t) out.y[f.rrow[t]] = yr[t];
  out.z.assign(static_cast<size_t>(P.m()), 0.0);
  for (int k = 0; k < nx; ++k) {
    if (w.contains(k)) continue;
    // A variable whose bounds meet is held at its upper bound too: that row takes what it would gain.
    if (base.range[k] == 0.0 && rc[k] < 0.0 && f.upper_row[k] >= 0)
      out.z[f.upper_row[k]] = -rc[k] / f.upper_coef[k];
    else
      out.z[f.lower_row[k]] = std::max(0.0, rc[k]) / -f.lower_coef[k];
  }
  // Working-set members instead take their bound duals from the small problem, through its lo_row
  // and hi_row.
  for (int b = 0; b < n; ++b) {
    const int k = w.members()[b];
    out.z[f.lower_row[k]] = r.z[s.lo_row[b]] / -f.lower_coef[k];
    if (s.hi_row[b] >= 0 && f.upper_row[k] >= 0) out.z[f.upper_row[k]] = r.z[s.hi_row[b]] / f.upper_coef[k];
  }
  out.z[f.cone_row] = r.z[s.problem.l];
  for (int i = 0; i + 1 < f.q; ++i) out.z[f.cone_row + 1 + i] = z1[i];
  out.s = P.h;
  Vec gv(static_cast<size_t>(P.m()), 0.0);
  P.G.multiply_add(out.x, gv);
  // s = h - G x on every cone row.
  for (int i = 0; i < P.m(); ++i) out.s[i] -= gv[i];
  out.primal_objective = dot(P.c, out.x);
  out.dual_objective = -(dot(P.b, out.y) + dot(P.h, out.z));
}

}  // namespace cone
