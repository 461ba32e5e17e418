/*
 * Scales the problem in place in up to `passes` rounds. Each round takes the largest absolute
 * entry of every column of A and G together and of every row, and raises a second-order cone's
 * rows to their common largest value. Each of these becomes a power of two near 1/sqrt(norm),
 * applied to the matrices, c, b and h and multiplied into D, E and F. A round whose factors are
 * all 1 ends the loop early. Last, c alone is scaled toward the size of b and h.
 */
#include "cone/equilibrate.h"

#include <algorithm>
#include <cmath>

namespace cone {
namespace {

// Powers of two keep the scaling exact in floating point.
double pow2_root(double norm) {
  // A zero, negative, infinite or NaN norm, such as that of an empty row, leaves the entry
  // unscaled. Example: norm 10 gives log2 3.32; -1.66 rounds to -2, so the factor is 0.25.
  if (!(norm > 0.0) || !std::isfinite(norm)) return 1.0;
  return std::exp2(std::round(-0.5 * std::log2(norm)));
}

}  // namespace

Equilibration equilibrate(Problem& P, int passes) {
  Equilibration eq;
  eq.D.assign(static_cast<size_t>(P.n), 1.0);
  eq.E.assign(static_cast<size_t>(P.p()), 1.0);
  eq.F.assign(static_cast<size_t>(P.m()), 1.0);
  std::vector<double> col(static_cast<size_t>(P.n)), rowA(static_cast<size_t>(P.p())), rowG(static_cast<size_t>(P.m()));
  for (int pass = 0; pass < passes; ++pass) {
    std::fill(col.begin(), col.end(), 0.0);
    std::fill(rowA.begin(), rowA.end(), 0.0);
    std::fill(rowG.begin(), rowG.end(), 0.0);
    for (const auto& [M, row] : {std::pair{&P.A, &rowA}, std::pair{&P.G, &rowG}})
      for (int j = 0; j < P.n; ++j)
        for (int k = M->colptr[j]; k < M->colptr[j + 1]; ++k) {
          double a = std::abs(M->values[k]);
          col[j] = std::max(col[j], a);
          (*row)[M->rowind[k]] = std::max((*row)[M->rowind[k]], a);
        }
    // Every row of a cone block gets the block's largest value, so the whole block receives one
    // factor.
    int start = P.l;
    for (int q : P.soc) {
      double block = 0.0;
      for (int i = start; i < start + q; ++i) block = std::max(block, rowG[i]);
      for (int i = start; i < start + q; ++i) rowG[i] = block;
      start += q;
    }
    bool changed = false;
    for (double& v : col) {
      v = pow2_root(v);
      changed |= v != 1.0;
    }
    for (double& v : rowA) {
      v = pow2_root(v);
      changed |= v != 1.0;
    }
    for (double& v : rowG) {
      v = pow2_root(v);
      changed |= v != 1.0;
    }
    // When every factor is 1 nothing would change, and later rounds would compute the same
    // factors.
    if (!changed) break;
    for (auto [M, row] : {std::pair{&P.A, &rowA}, std::pair{&P.G, &rowG}})
      for (int j = 0; j < P.n; ++j)
        for (int k = M->colptr[j]; k < M->colptr[j + 1]; ++k) M->values[k] *= col[j] * (*row)[M->rowind[k]];
    for (int j = 0; j < P.n; ++j) {
      P.c[j] *= col[j];
      eq.D[j] *= col[j];
    }
    for (int i = 0; i < P.p(); ++i) {
      P.b[i] *= rowA[i];
      eq.E[i] *= rowA[i];
    }
    for (int i = 0; i < P.m(); ++i) {
      P.h[i] *= rowG[i];
      eq.F[i] *= rowG[i];
    }
  }
  double cmax = 0.0, rhsmax = 0.0;
  for (double v : P.c) cmax = std::max(cmax, std::abs(v));
  for (double v : P.b) rhsmax = std::max(rhsmax, std::abs(v));
  for (double v : P.h) rhsmax = std::max(rhsmax, std::abs(v));
  if (cmax > 0.0 && rhsmax > 0.0) {
    // Half the gap in orders of magnitude: the full gap over-weights the duals.
    eq.objective = std::exp2(std::round(0.5 * std::log2(rhsmax / cmax)));
    for (double& v : P.c) v *= eq.objective;
  }
  return eq;
}

void unscale(const Equilibration& eq, std::vector<double>& x, std::vector<double>& y, std::vector<double>& s,
             std::vector<double>& z) {
  // s is indexed over z's size, so the two must have the same length.
  for (size_t j = 0; j < x.size(); ++j) x[j] *= eq.D[j];
  for (size_t i = 0; i < y.size(); ++i) y[i] *= eq.E[i] / eq.objective;
  for (size_t i = 0; i < z.size(); ++i) {
    z[i] *= eq.F[i] / eq.objective;
    s[i] /= eq.F[i];
  }
}

}  // namespace cone
