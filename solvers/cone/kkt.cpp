/*
 * Builds and solves the sparse symmetric indefinite Newton system: the constructor fixes the
 * numbering of the unknowns and the nonzero pattern once, factor rewrites the scaling entries and
 * factors a regularised copy, and solve scatters a right-hand side, solves and refines it. Values
 * live once in upper_ under ids given at construction and reach the full pattern through slot_, so
 * factor must write its ids in the order the constructor added them.
 */
#include "cone/kkt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cone {

Kkt::Kkt(const Problem& P, const Cones& cones, KktSettings settings)
    : set_(settings), problem_(P), n_(P.n), p_(P.p()), m_(P.m()), l_(P.l) {
  // Unknowns: x, y, orthant z, then per cone its z, then the two extra unknowns.
  int next = n_ + p_;
  zindex_.resize(static_cast<size_t>(m_));
  for (int i = 0; i < l_; ++i) zindex_[i] = next++;
  for (size_t k = 0; k < cones.soc().size(); ++k) {
    socbase_.push_back(next);
    for (int r = 0; r < cones.soc()[k]; ++r) zindex_[cones.soc_start()[k] + r] = next++;
    // Two extra unknowns follow each cone's rows; for small_socp (n = 2, p = 0, one cone of size
    // 3) the z rows get 2..4, the extras 5 and 6, and size_ is 7.
    next += 2;
  }
  size_ = next;
  // The sign is +1 on x and on each cone's second extra unknown and -1 elsewhere; factor shifts
  // each diagonal by static_reg with this sign.
  sign_.assign(static_cast<size_t>(size_), -1);
  for (int j = 0; j < n_; ++j) sign_[j] = 1;

  std::vector<int> ur, uc;  // upper entries (row <= col), in id order
  auto add = [&](int r, int c, double v) {
    ur.push_back(std::min(r, c));
    uc.push_back(std::max(r, c));
    upper_.push_back(v);
  };
  // Zero diagonals for x here and for y below keep a slot for the static_reg shift.
  for (int j = 0; j < n_; ++j) add(j, j, 0.0);
  for (int j = 0; j < n_; ++j)
    for (int k = P.A.colptr[j]; k < P.A.colptr[j + 1]; ++k) add(j, n_ + P.A.rowind[k], P.A.values[k]);
  for (int j = 0; j < n_; ++j)
    for (int k = P.G.colptr[j]; k < P.G.colptr[j + 1]; ++k) add(j, zindex_[P.G.rowind[k]], P.G.values[k]);
  for (int i = 0; i < p_; ++i) add(n_ + i, n_ + i, 0.0);
  lp_diag_id_ = static_cast<int>(upper_.size());
  for (int i = 0; i < l_; ++i) add(zindex_[i], zindex_[i], -1.0);
  // Per cone: q diagonals, a column to the extra unknown with diagonal -1 and one to the extra
  // with +1; eliminating the two extras would give the diagonal plus v v' minus u u', a dense q by
  // q block that this form keeps sparse.
  for (size_t k = 0; k < cones.soc().size(); ++k) {
    const int q = cones.soc()[k], base = socbase_[k];
    soc_first_id_.push_back(static_cast<int>(upper_.size()));
    for (int r = 0; r < q; ++r) add(base + r, base + r, -1.0);
    for (int r = 0; r < q; ++r) add(base + r, base + q, 0.0);
    add(base + q, base + q, -1.0);
    for (int r = 0; r < q; ++r) add(base + r, base + q + 1, 0.0);
    add(base + q + 1, base + q + 1, 1.0);
    sign_[base + q + 1] = 1;
  }

  // Full symmetric pattern, column by column.
  const size_t ids = upper_.size();
  colptr_.assign(static_cast<size_t>(size_) + 1, 0);
  for (size_t id = 0; id < ids; ++id) {
    ++colptr_[uc[id] + 1];
    if (ur[id] != uc[id]) ++colptr_[ur[id] + 1];
  }
  for (int j = 0; j < size_; ++j) colptr_[j + 1] += colptr_[j];
  // Next free position per column; within a column the entries end up in id order, not in row
  // order.
  std::vector<int> fill(colptr_.begin(), colptr_.end() - 1);
  rowind_.resize(static_cast<size_t>(colptr_[size_]));
  slot_.resize(rowind_.size());
  diagpos_.assign(static_cast<size_t>(size_), -1);
  for (size_t id = 0; id < ids; ++id) {
    int pos = fill[uc[id]]++;
    rowind_[pos] = ur[id];
    slot_[pos] = static_cast<int>(id);
    // Each unknown got a diagonal entry above, so no diagpos_ stays -1 and factor may index it for
    // every unknown.
    if (ur[id] == uc[id]) {
      diagpos_[ur[id]] = pos;
    } else {
      pos = fill[ur[id]]++;
      rowind_[pos] = uc[id];
      slot_[pos] = static_cast<int>(id);
    }
  }
  full_.resize(rowind_.size());
  reg_.resize(rowind_.size());
  std::vector<int> last;  // per cone: the +1 unknown before the -1 one
  for (size_t k = 0; k < socbase_.size(); ++k) {
    const int q = cones.soc()[k];
    last.push_back(socbase_[k] + q + 1);
    last.push_back(socbase_[k] + q);
  }
  // The alternative order: cone rows, then variables, then equalities from
  // the last to the first, then the extra unknowns. Problems whose
  // equalities are numbered like a pedigree (each row tying a record to its
  // progeny) factor without fill in this order, where the minimum-degree
  // heuristic can fill a lot.
  std::vector<int> alternative;
  alternative.reserve(static_cast<size_t>(size_));
  for (int i = 0; i < m_; ++i) alternative.push_back(zindex_[i]);
  for (int j = 0; j < n_; ++j) alternative.push_back(j);
  for (int i = p_ - 1; i >= 0; --i) alternative.push_back(n_ + i);
  alternative.insert(alternative.end(), last.begin(), last.end());
  ok_ = ldl_.analyse(size_, colptr_, rowind_, last, alternative);
  rhs_.resize(static_cast<size_t>(size_));
  sol_.resize(static_cast<size_t>(size_));
  res_.resize(static_cast<size_t>(size_));
  corr_.resize(static_cast<size_t>(size_));
}

bool Kkt::factor(const Cones& cones) {
  cones_ = &cones;
  const std::vector<double>& w2 = cones.lp_w2();
  // The orthant diagonals were added contiguously from lp_diag_id_ in row order, so i maps
  // straight to its id.
  for (int i = 0; i < l_; ++i) upper_[lp_diag_id_ + i] = -w2[i];
  for (size_t k = 0; k < cones.soc().size(); ++k) {
    const int q = cones.soc()[k];
    const SocScaling& sc = cones.soc_scaling()[k];
    const double e2 = sc.eta * sc.eta;
    // Walks the ids in the constructor's order: q diagonals, the q entries of the -1 column (the
    // first set to 0), the -1 diagonal left as is, then the q entries of the +1 column; the +1
    // diagonal is never rewritten.
    int id = soc_first_id_[k];
    upper_[id++] = -e2 * sc.d1;
    for (int r = 1; r < q; ++r) upper_[id++] = -e2;
    upper_[id++] = 0.0;  // v0 = 0
    for (int r = 1; r < q; ++r) upper_[id++] = sc.eta * sc.v1 * sc.w[r];
    ++id;  // -1
    upper_[id++] = sc.eta * sc.u0;
    for (int r = 1; r < q; ++r) upper_[id++] = sc.eta * sc.u1 * sc.w[r];
  }
  // full_ keeps the entries unshifted; only reg_, with static_reg added to each diagonal by sign_,
  // goes to the factorisation.
  for (size_t pos = 0; pos < full_.size(); ++pos) full_[pos] = upper_[slot_[pos]];
  reg_ = full_;
  for (int j = 0; j < size_; ++j) reg_[diagpos_[j]] += sign_[j] * set_.static_reg;
  ldl_.factor(reg_, sign_, set_.dynamic_eps, set_.dynamic_delta);
  return true;
}

// Measured by newton_residual on the problem and the cones rather than on reg_, so refinement
// pulls the solution towards the system without the static_reg shift.
double Kkt::residual(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz) {
  // res_ = rhs - K sol over x, y, z; the extra unknowns carry no residual.
  vx_.assign(sol_.begin(), sol_.begin() + n_);
  vy_.assign(sol_.begin() + n_, sol_.begin() + n_ + p_);
  vz_.resize(static_cast<size_t>(m_));
  for (int i = 0; i < m_; ++i) vz_[i] = sol_[zindex_[i]];
  const double err = newton_residual(problem_, *cones_, vx_, vy_, vz_, rx, ry, rz, ex_, ey_, ez_);
  std::fill(res_.begin(), res_.end(), 0.0);
  std::copy(ex_.begin(), ex_.end(), res_.begin());
  std::copy(ey_.begin(), ey_.end(), res_.begin() + n_);
  for (int i = 0; i < m_; ++i) res_[zindex_[i]] = ez_[i];
  return err;
}

double Kkt::solve(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
                  std::vector<double>& dx, std::vector<double>& dy, std::vector<double>& dz) {
  std::fill(rhs_.begin(), rhs_.end(), 0.0);
  std::copy(rx.begin(), rx.end(), rhs_.begin());
  std::copy(ry.begin(), ry.end(), rhs_.begin() + n_);
  for (int i = 0; i < m_; ++i) rhs_[zindex_[i]] = rz[i];
  double bnorm = 0.0;
  for (double v : rhs_) bnorm = std::max(bnorm, std::abs(v));
  sol_ = rhs_;
  ldl_.solve(sol_);
  // Refine while it pays: stop at the accuracy floor or when a step gains
  // less than a factor of 6 (then keep the better point).
  double err = residual(rx, ry, rz);
  // Example: err 1e-6 then 1e-8 gains 100 and goes on; a next 5e-9 gains only 2, so it is kept
  // with err = 5e-9 and the loop ends; a next above err is undone.
  for (int step = 0; step < set_.refine_steps && err > 1e-14 * (1.0 + bnorm); ++step) {
    corr_ = res_;
    ++refinements_;
    ldl_.solve(corr_);
    for (int i = 0; i < size_; ++i) sol_[i] += corr_[i];
    const double next = residual(rx, ry, rz);
    if (next > err / 6.0) {
      if (next > err)
        for (int i = 0; i < size_; ++i) sol_[i] -= corr_[i];
      else
        err = next;
      break;
    }
    err = next;
  }
  dx.assign(sol_.begin(), sol_.begin() + n_);
  dy.assign(sol_.begin() + n_, sol_.begin() + n_ + p_);
  dz.resize(static_cast<size_t>(m_));
  for (int i = 0; i < m_; ++i) dz[i] = sol_[zindex_[i]];
  // err matches the point left in sol_, since an undone step leaves err unchanged.
  return err;
}

std::string Kkt::summary() const {
  char buf[200];
  std::snprintf(buf, sizeof buf, "linear system: %d unknowns, %ld factor nonzeros (%s order), %ld refinement steps",
                size(), factor_nonzeros(), ordering(), refinement_steps());
  return buf;
}

}  // namespace cone
