/*
 * Builds the small cone problem of one working set. base_point evaluates the whole reduced form
 * once at x0, every x at its lower bound, and build_compressed reuses that point for any set.
 * build_compressed gathers the members' entries of C'e0, has factor_q turn the set's Q into R and
 * t, and has fill_problem write the costs, the other equalities, the orthant rows on d = x - x0
 * and the compressed cone. The cone's last entry, sqrt(kappa), is written after fill_problem
 * because it needs the finished factor through pseudo_inverse.
 */
#include "cone/compressed_problem.h"

#include <algorithm>
#include <cmath>

#include "cone/vectors.h"

namespace cone {
namespace {

using Vec = std::vector<double>;

// R and t from Q's Cholesky factor, or from its eigenvalues when Q is
// (nearly) singular.
bool factor_q(const WorkingSet& w, const Eigen::VectorXd& p, CompressedProblem& s, Eigen::MatrixXd& r) {
  const int n = w.size();
  Eigen::LLT<Eigen::MatrixXd> llt(w.q());
  // Cholesky is accepted only if it succeeds and the smallest diagonal of L exceeds 1e-7 times the
  // largest, so a diagonal of 1e-8 against 1 falls through to the eigenvalue path.
  s.cholesky = llt.info() == Eigen::Success;
  if (s.cholesky) {
    s.l = llt.matrixL();
    const double lo = s.l.diagonal().minCoeff(), hi = s.l.diagonal().maxCoeff();
    s.cholesky = lo > 1e-7 * hi;
  }
  if (s.cholesky) {
    r = s.l.transpose();
    // With R = L', solving L t = p gives R't = p = C_W'e0.
    s.t = s.l.triangularView<Eigen::Lower>().solve(p);
    return true;
  }
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(w.q());
  if (eig.info() != Eigen::Success) return false;
  // Eigenvalues above 1e-12 times the largest are kept, with the largest clamped at zero; if none
  // pass, the set is rejected.
  const double top = std::max(eig.eigenvalues().maxCoeff(), 0.0);
  std::vector<int> keep;
  for (int i = 0; i < n; ++i)
    if (eig.eigenvalues()[i] > 1e-12 * top) keep.push_back(i);
  if (keep.empty()) return false;
  const int k = static_cast<int>(keep.size());
  s.v.resize(n, k);
  s.root.resize(k);
  for (int i = 0; i < k; ++i) {
    s.v.col(i) = eig.eigenvectors().col(keep[i]);
    s.root[i] = std::sqrt(eig.eigenvalues()[keep[i]]);
  }
  r = s.root.asDiagonal() * s.v.transpose();
  // With R = diag(root) V', dividing V'p by root gives R't = V V'p, which equals p when p lies in
  // the span of the kept eigenvectors.
  s.t = (s.v.transpose() * p).cwiseQuotient(s.root);
  return true;
}

// The small problem's data from R and t.
void fill_problem(const ReducedForm& f, const WorkingSet& w, const BasePoint& base, const Eigen::MatrixXd& r,
                  CompressedProblem& s) {
  const int n = w.size(), no = static_cast<int>(f.orow.size());
  s.problem = Problem{};
  Problem& P = s.problem;
  P.n = n;
  P.c.resize(static_cast<size_t>(n));
  std::vector<Triplet> a, g;
  for (int b = 0; b < n; ++b) {
    const int k = w.members()[b];
    P.c[b] = f.cx[k];
    for (int e = f.ao.colptr[k]; e < f.ao.colptr[k + 1]; ++e) a.push_back({f.ao.rowind[e], b, f.ao.values[e]});
  }
  P.A = from_triplets(no, n, std::move(a));
  P.b = base.rhs_o;
  s.lo_row.assign(static_cast<size_t>(n), -1);
  s.hi_row.assign(static_cast<size_t>(n), -1);
  // Each member gets a row -d <= 0, plus a row d <= range only when its range is finite, so
  // between n and 2n orthant rows; lo_row and hi_row record where they are.
  int row = 0;
  for (int b = 0; b < n; ++b) {
    s.lo_row[b] = row;
    g.push_back({row++, b, -1.0});
    P.h.push_back(0.0);
    if (std::isfinite(base.range[w.members()[b]])) {
      s.hi_row[b] = row;
      g.push_back({row++, b, 1.0});
      P.h.push_back(base.range[w.members()[b]]);
    }
  }
  P.l = row;
  // The cone block starts with h0 and no G entries, then one row per row of R with G = R and h =
  // t, so each row reads t - R d.
  P.h.push_back(f.h0);
  for (int i = 0; i < s.rows; ++i) {
    for (int b = 0; b < n; ++b)
      if (r(i, b) != 0.0) g.push_back({P.l + 1 + i, b, r(i, b)});
    P.h.push_back(s.t[i]);
  }
  P.h.push_back(0.0);  // sqrt(kappa)
  P.G = from_triplets(P.l + s.rows + 2, n, std::move(g));
  P.soc = {s.rows + 2};
}

}  // namespace

BasePoint base_point(const ReducedForm& f) {
  const int nx = f.nx, no = static_cast<int>(f.orow.size());
  BasePoint base;
  base.x0 = f.lower;
  // e0 = h1 - G1x x0 - G1g g(x0) are the cone rows after the first, taken at the base point.
  const Vec gbase = f.g_of(base.x0);
  base.e0 = f.h1;
  Vec tmp(base.e0.size(), 0.0);
  f.g1x.multiply_add(base.x0, tmp);
  f.g1g.multiply_add(gbase, tmp);
  for (size_t i = 0; i < base.e0.size(); ++i) base.e0[i] -= tmp[i];
  base.ee = dot(base.e0, base.e0);
  f.apply_ct(base.e0, base.pe);
  base.rhs_o = f.bo;
  Vec ax0(static_cast<size_t>(no), 0.0);
  f.ao.multiply_add(base.x0, ax0);
  // The small problem's variable is d = x - x0, so Ao x0 moves to the right-hand side.
  for (int i = 0; i < no; ++i) base.rhs_o[i] -= ax0[i];
  base.range.resize(static_cast<size_t>(nx));
  for (int k = 0; k < nx; ++k) base.range[k] = f.upper[k] - f.lower[k];
  return base;
}

Eigen::VectorXd CompressedProblem::pseudo_inverse(const Eigen::VectorXd& z) const {
  // Both branches return the inverse step of the chosen factor: L' dw = z, or V diag(1/root) z.
  if (cholesky) return l.transpose().triangularView<Eigen::Upper>().solve(z);
  return v * z.cwiseQuotient(root);
}

bool build_compressed(const ReducedForm& f, const WorkingSet& w, const BasePoint& base, CompressedProblem& s) {
  const int n = w.size();
  Eigen::VectorXd p(n);
  for (int a = 0; a < n; ++a) p[a] = base.pe[w.members()[a]];
  Eigen::MatrixXd r;  // R, rows x n
  if (!factor_q(w, p, s, r)) return false;
  s.rows = static_cast<int>(r.rows());
  fill_problem(f, w, base, r, s);
  s.kappa_root = 0.0;
  if (base.ee > 0.0) {
    // C_W R^+ t is the part of e0 that the set can reach, and kappa_root is the norm of the
    // remainder.
    w.apply_c(s.pseudo_inverse(s.t), s.e0perp);
    for (size_t i = 0; i < s.e0perp.size(); ++i) s.e0perp[i] = base.e0[i] - s.e0perp[i];
    s.kappa_root = std::sqrt(dot(s.e0perp, s.e0perp));
    s.problem.h.back() = s.kappa_root;
  }
  return true;
}

}  // namespace cone
