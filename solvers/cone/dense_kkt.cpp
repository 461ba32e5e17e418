/*
 * Builds, factors and solves the dense reduced Newton system. The constructor copies A into a
 * dense matrix, groups the orthant rows of G, and forms each cone's dense rows of G with their
 * constant G'JG. factor assembles H from the current scaling, factors H and S, and keeps a pointer
 * to the cones that direct, residual and w2_inverse read. So factor must succeed before solve, and
 * the Cones passed to it must outlive those calls. solve runs direct once, then iterative
 * refinement, counting the corrections for summary.
 */
#include "cone/dense_kkt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cone/out_of_memory.h"

namespace cone {
namespace {

using Vec = std::vector<double>;

// Wraps a vector for Eigen without copying it; the view is valid only while v lives.
Eigen::Map<const Eigen::VectorXd> view(const Vec& v) { return {v.data(), static_cast<Eigen::Index>(v.size())}; }

double inf_norm(const Vec& v) {
  double e = 0.0;
  for (double x : v) e = std::max(e, std::abs(x));
  return e;
}

}  // namespace

DenseKkt::DenseKkt(const Problem& P, const Cones& cones, double static_reg, int refine_steps)
    : problem_(P), n_(P.n), p_(P.p()), m_(P.m()), reg_(static_reg), refine_steps_(refine_steps) {
  // The dense blocks: A, H and its factor, H^-1 A', S, and two per cone.
  const double n = n_, blocks = 3.0 + 2.0 * static_cast<double>(cones.soc().size());
  // Counts 8 bytes per double. Example: n = 100, p = 10 and one cone give 5 blocks and 8 * (50000
  // + 2000 + 100) = 416800 bytes.
  const double bytes = 8.0 * (n * n * blocks + 2.0 * n * p_ + static_cast<double>(p_) * p_);
  allocating("the dense linear system", bytes, [&] {
    h_.resize(n_, n_);
    hinv_at_.resize(n_, p_);
  });
  a_ = Eigen::MatrixXd::Zero(p_, n_);
  // += sums duplicate entries of the compressed columns.
  for (int j = 0; j < n_; ++j)
    for (int k = P.A.colptr[j]; k < P.A.colptr[j + 1]; ++k) a_(P.A.rowind[k], j) += P.A.values[k];
  // Duplicate entries stay as separate pairs; factor's pairwise products over a row still add up
  // to the product of the summed values.
  lp_rows_.resize(static_cast<size_t>(P.l));
  for (int j = 0; j < n_; ++j)
    for (int k = P.G.colptr[j]; k < P.G.colptr[j + 1]; ++k)
      if (P.G.rowind[k] < P.l) lp_rows_[P.G.rowind[k]].push_back({j, P.G.values[k]});
  for (size_t c = 0; c < cones.soc().size(); ++c) {
    const int start = cones.soc_start()[c], q = cones.soc()[c];
    Eigen::MatrixXd g = Eigen::MatrixXd::Zero(q, n_);
    for (int j = 0; j < n_; ++j)
      for (int k = P.G.colptr[j]; k < P.G.colptr[j + 1]; ++k) {
        const int r = P.G.rowind[k];
        if (r >= start && r < start + q) g(r - start, j) += P.G.values[k];
      }
    // G'JG = g0 g0' - G1'G1
    Eigen::MatrixXd gram = g.row(0).transpose() * g.row(0);
    // A cone of one row has no tail, so its gram is just g0 g0'.
    if (q > 1) gram.noalias() -= g.bottomRows(q - 1).transpose() * g.bottomRows(q - 1);
    gsoc_.push_back(std::move(g));
    gram_.push_back(std::move(gram));
  }
}

void DenseKkt::w2_inverse(const Vec& v, Vec& out) const {
  cones_->apply_w_inverse(v, t1_);
  cones_->apply_w_inverse(t1_, out);
}

bool DenseKkt::factor(const Cones& cones) {
  cones_ = &cones;
  const Problem& P = problem_;
  h_ = Eigen::MatrixXd::Zero(n_, n_);
  // The orthant rows: g_r g_r' / w_r^2 for each row r.
  const Vec& w2 = cones.lp_w2();
  // Only the lower triangle is filled, because the Cholesky below reads H through
  // selfadjointView<Lower>.
  for (int r = 0; r < P.l; ++r)
    for (const auto& [j, vj] : lp_rows_[r])
      for (const auto& [i, vi] : lp_rows_[r])
        if (i <= j) h_(j, i) += vj * vi / w2[r];
  for (size_t c = 0; c < gsoc_.size(); ++c) {
    const SocScaling& sc = cones.soc_scaling()[c];
    Eigen::VectorXd what = Eigen::Map<const Eigen::VectorXd>(sc.w.data(), static_cast<Eigen::Index>(sc.w.size()));
    // what = J w, the scaling point with its tail negated.
    what.tail(what.size() - 1) *= -1.0;
    const Eigen::VectorXd q = gsoc_[c].transpose() * what;
    const double e2 = 1.0 / (sc.eta * sc.eta);
    // triangularView<Lower> updates only the lower triangle, which matches the orthant part.
    h_.triangularView<Eigen::Lower>() += e2 * (2.0 * q * q.transpose() - gram_[c]);
  }
  // A factorisation that fails is retried with a larger shift; refinement
  // against the unshifted system restores the accuracy.
  const double scale = 1.0 + h_.diagonal().cwiseAbs().maxCoeff();
  double shift = reg_ * scale;
  // Four attempts, with shifts of reg_ * scale times 1, 1e3, 1e6 and 1e9. With the default reg_ =
  // 1e-14 and a largest diagonal entry of magnitude 1 (scale 2), they run from 2e-14 to 2e-5. h_
  // stays unshifted; only hfac_ carries the shift.
  for (int attempt = 0;; ++attempt, shift *= 1e3) {
    Eigen::MatrixXd shifted = h_;
    shifted.diagonal().array() += shift;
    hfac_.compute(shifted.selfadjointView<Eigen::Lower>());
    if (hfac_.info() == Eigen::Success) break;
    if (attempt == 3) return false;
  }
  // Without equalities there is no S; Eigen's triangular solve must not be
  // handed a matrix without columns (it binds a reference to its data).
  if (p_ == 0) {
    hinv_at_.resize(n_, 0);
    return true;
  }
  // H^-1 A' is kept because direct reuses it to form x = H^-1 rt - H^-1 A' y.
  hinv_at_ = hfac_.solve(a_.transpose());
  Eigen::MatrixXd s = a_ * hinv_at_;
  // S gets a single static shift, scaled by its largest diagonal entry, and no retry; if its
  // factorisation fails, factor returns false.
  s.diagonal().array() += reg_ * (1.0 + s.diagonal().cwiseAbs().maxCoeff());
  sfac_.compute(s);
  return sfac_.info() == Eigen::Success;
}

// Solves A'y + G'z = rx, A x = ry and G x - W^2 z = rz, up to the shifts, by elimination.
// Substituting z = W^-2 (G x - rz) turns the first equation into H x + A'y = rx + G'W^-2 rz, and y
// then comes from S.
void DenseKkt::direct(const Vec& rx, const Vec& ry, const Vec& rz, Eigen::VectorXd& x, Eigen::VectorXd& y,
                      Eigen::VectorXd& z) {
  const Problem& P = problem_;
  Vec wz;
  w2_inverse(rz, wz);
  Vec rt = rx;  // rx + G' W^-2 rz
  P.G.multiply_transpose_add(wz, rt);
  const Eigen::VectorXd hr = hfac_.solve(view(rt));
  if (p_ > 0) {
    // y = S^-1 (A H^-1 rt - ry), which makes A x = ry once x = H^-1 rt - H^-1 A' y.
    y = sfac_.solve(a_ * hr - view(ry));
    x = hr - hinv_at_ * y;
  } else {
    y.resize(0);
    x = hr;
  }
  Vec gx(static_cast<size_t>(m_), 0.0), xv(x.data(), x.data() + n_);
  P.G.multiply_add(xv, gx);
  // gx becomes G x - rz, so z below is W^-2 (G x - rz).
  for (int i = 0; i < m_; ++i) gx[i] -= rz[i];
  Vec out;
  w2_inverse(gx, out);
  z = view(out);
}

double DenseKkt::residual(const Vec& rx, const Vec& ry, const Vec& rz, const Eigen::VectorXd& x,
                          const Eigen::VectorXd& y, const Eigen::VectorXd& z, Vec& ex, Vec& ey, Vec& ez) {
  const Vec xv(x.data(), x.data() + n_), yv(y.data(), y.data() + p_), zv(z.data(), z.data() + m_);
  // Copies the Eigen vectors into std vectors for newton_residual, which fills ex, ey and ez; its
  // result is the error that solve compares.
  return newton_residual(problem_, *cones_, xv, yv, zv, rx, ry, rz, ex, ey, ez);
}

double DenseKkt::solve(const Vec& rx, const Vec& ry, const Vec& rz, Vec& dx, Vec& dy, Vec& dz) {
  Eigen::VectorXd x, y, z, cx, cy, cz;
  direct(rx, ry, rz, x, y, z);
  const double bnorm = std::max({inf_norm(rx), inf_norm(ry), inf_norm(rz)});
  Vec ex, ey, ez;
  double err = residual(rx, ry, rz, x, y, z, ex, ey, ez);
  // Refinement stops when the error is within 1e-14 relative to the right-hand side, after
  // refine_steps_ corrections, when a correction would raise the error (it is discarded), or when
  // a correction cuts the error by less than a factor of 6 (it is kept). Example: err 1e-9 and
  // next 3e-10 is kept, and the loop ends since 3e-10 > 1.67e-10.
  for (int step = 0; step < refine_steps_ && err > 1e-14 * (1.0 + bnorm); ++step) {
    // Counts every correction tried, including discarded ones.
    ++refinements_;
    direct(ex, ey, ez, cx, cy, cz);
    Eigen::VectorXd nx = x + cx, ny = y + cy, nz = z + cz;
    const double next = residual(rx, ry, rz, nx, ny, nz, ex, ey, ez);
    if (next > err) break;
    x = nx;
    y = ny;
    z = nz;
    const bool slow = next > err / 6.0;
    err = next;
    if (slow) break;
  }
  dx.assign(x.data(), x.data() + n_);
  dy.assign(y.data(), y.data() + p_);
  dz.assign(z.data(), z.data() + m_);
  return err;
}

std::string DenseKkt::summary() const {
  // snprintf cuts off any text past the 200-byte buffer.
  char buf[200];
  std::snprintf(buf, sizeof buf, "linear system: dense, %d variables and %d equalities, %ld refinement steps", n_, p_,
                refinements_);
  return buf;
}

}  // namespace cone
