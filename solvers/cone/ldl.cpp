/*
 * Orders, analyses and factors a sparse symmetric matrix as L D L' and solves with the factor.
 * analyse must run first: it fixes the elimination order in perm_ and pinv_, and symbolic() builds
 * the elimination tree, column pointers and storage for L from the full pattern in ap_ and ai_.
 * factor then refills li_, lx_ and d_ for each new set of values, using flag_, lnz_, pattern_ and
 * y_ as scratch. solve reads only the factor, so it is valid only after a factor call.
 */
#include "cone/ldl.h"

#include <algorithm>
#include <cmath>

#include "cone/out_of_memory.h"

extern "C" {
#include <amd.h>
#include <ldl.h>
}

namespace cone {

bool LdlFactor::analyse(int n, const std::vector<int>& colptr, const std::vector<int>& rowind,
                        const std::vector<int>& last, const std::vector<int>& alternative) {
  n_ = n;
  ap_ = colptr;
  ai_ = rowind;
  perm_.assign(static_cast<size_t>(n), 0);
  pinv_.assign(static_cast<size_t>(n), 0);
  // AMD on the matrix without the unknowns that go last.
  std::vector<int> keep(static_cast<size_t>(n), 0);
  // Unknowns in `last` are marked -1 and the rest are renumbered compactly; with n = 4 and last =
  // {1}, keep becomes [0, -1, 1, 2] and kept = 3.
  for (int k : last) keep[k] = -1;
  int kept = 0;
  for (int j = 0; j < n; ++j)
    if (keep[j] == 0)
      keep[j] = kept++;
    else
      keep[j] = -1;
  // The submatrix of kept unknowns in CSC form with the compact numbering; entries whose row
  // belongs to `last` are dropped, so AMD never sees those unknowns.
  std::vector<int> sp(static_cast<size_t>(kept) + 1, 0), si, sub(static_cast<size_t>(kept), 0);
  si.reserve(rowind.size());
  for (int j = 0; j < n; ++j) {
    if (keep[j] < 0) continue;
    for (int p = colptr[j]; p < colptr[j + 1]; ++p)
      if (keep[rowind[p]] >= 0) si.push_back(keep[rowind[p]]);
    sp[keep[j] + 1] = static_cast<int>(si.size());
  }
  double control[AMD_CONTROL], info[AMD_INFO];
  amd_defaults(control);
  // AMD is skipped when every unknown goes last; a negative status from AMD makes analyse fail.
  if (kept > 0 && amd_order(kept, sp.data(), si.data(), sub.data(), control, info) < AMD_OK) return false;
  std::vector<int> original;
  original.reserve(static_cast<size_t>(kept));
  for (int j = 0; j < n; ++j)
    if (keep[j] >= 0) original.push_back(j);
  // AMD's order is over compact numbers, so original[] maps it back to the matrix's own unknowns.
  for (int k = 0; k < kept; ++k) perm_[k] = original[sub[k]];
  for (size_t k = 0; k < last.size(); ++k) perm_[kept + static_cast<int>(k)] = last[k];
  ordering_ = "amd";
  symbolic();
  // The alternative is tried only when its length is n, and kept only when it fills strictly less;
  // on a tie or worse, symbolic() is rerun because the trial overwrote lp_, parent_ and lnz_.
  if (static_cast<int>(alternative.size()) == n) {
    const long amd_fill = lnz_total_;
    std::vector<int> amd_perm = perm_;
    perm_ = alternative;
    symbolic();
    if (lnz_total_ < amd_fill) {
      ordering_ = "alternative";
    } else {
      perm_ = amd_perm;
      symbolic();
    }
  }
  // Twelve bytes per factor nonzero: an int row index in li_ and a double in lx_.
  allocating("the factor of the linear system", static_cast<double>(lnz_total_) * 12.0, [&] {
    li_.assign(static_cast<size_t>(lnz_total_), 0);
    lx_.assign(static_cast<size_t>(lnz_total_), 0.0);
  });
  d_.assign(static_cast<size_t>(n), 0.0);
  y_.assign(static_cast<size_t>(n), 0.0);
  pattern_.assign(static_cast<size_t>(n), 0);
  work_.assign(static_cast<size_t>(n), 0.0);
  return true;
}

// Runs SuiteSparse's ldl_symbolic with perm_, giving parent_, the column counts in lnz_, the
// column pointers in lp_ and pinv_; lp_[n] is the total size of L.
void LdlFactor::symbolic() {
  const int n = n_;
  lp_.assign(static_cast<size_t>(n) + 1, 0);
  parent_.assign(static_cast<size_t>(n), 0);
  lnz_.assign(static_cast<size_t>(n), 0);
  flag_.assign(static_cast<size_t>(n), 0);
  if (n > 0)
    ldl_symbolic(n, ap_.data(), ai_.data(), lp_.data(), parent_.data(), lnz_.data(), flag_.data(), perm_.data(),
                 pinv_.data());
  lnz_total_ = lp_[n];
}

int LdlFactor::factor(const std::vector<double>& ax, const std::vector<signed char>& sign, double eps, double delta) {
  // Up-looking factorisation (as SuiteSparse ldl_numeric), row k of L from
  // the elimination tree, with the dynamic regularisation of each pivot.
  int regularised = 0;
  for (int k = 0; k < n_; ++k) {
    y_[k] = 0.0;
    int top = n_;
    flag_[k] = k;
    lnz_[k] = 0;
    const int kk = perm_[k];
    // Column perm_[k] of the full pattern holds row k; entries whose permuted row lies after k
    // belong to the lower triangle and are skipped.
    for (int p = ap_[kk]; p < ap_[kk + 1]; ++p) {
      int i = pinv_[ai_[p]];
      if (i > k) continue;
      y_[i] += ax[p];
      int len = 0;
      // Climbs the elimination tree until a node already flagged for row k, gathering the nonzero
      // columns of row k of L; copying each path to the top of pattern_ keeps them in an order
      // where every column comes before its parent.
      for (; flag_[i] != k; i = parent_[i]) {
        pattern_[len++] = i;
        flag_[i] = k;
      }
      while (len > 0) pattern_[--top] = pattern_[--len];
    }
    double dk = y_[k];
    y_[k] = 0.0;
    for (; top < n_; ++top) {
      const int i = pattern_[top];
      const double yi = y_[i];
      y_[i] = 0.0;
      // p2 is the next free slot of column i, where row k's entry goes.
      const int p2 = lp_[i] + lnz_[i];
      for (int p = lp_[i]; p < p2; ++p) y_[li_[p]] -= lx_[p] * yi;
      const double lki = yi / d_[i];
      dk -= lki * yi;
      li_[p2] = k;
      lx_[p2] = lki;
      ++lnz_[i];
    }
    const double s = sign[kk];
    // The negated test also catches a NaN pivot; with s = -1 and dk = 1e-15, s * dk is not above
    // eps, so dk becomes -delta.
    if (!(s * dk > eps)) {
      dk = s * delta;
      ++regularised;
    }
    d_[k] = dk;
  }
  return regularised;
}

// Permutes b, does the unit lower solve, divides by D, does the transposed solve and permutes
// back; work_ is mutable so this can stay const.
void LdlFactor::solve(std::vector<double>& b) const {
  for (int k = 0; k < n_; ++k) work_[k] = b[perm_[k]];
  for (int j = 0; j < n_; ++j) {
    const double xj = work_[j];
    for (int p = lp_[j]; p < lp_[j + 1]; ++p) work_[li_[p]] -= lx_[p] * xj;
  }
  for (int j = 0; j < n_; ++j) work_[j] /= d_[j];
  for (int j = n_ - 1; j >= 0; --j) {
    double xj = work_[j];
    for (int p = lp_[j]; p < lp_[j + 1]; ++p) xj -= lx_[p] * work_[li_[p]];
    work_[j] = xj;
  }
  for (int k = 0; k < n_; ++k) b[perm_[k]] = work_[k];
}

}  // namespace cone
