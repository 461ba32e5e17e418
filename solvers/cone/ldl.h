// Sparse LDL' factorisation of a symmetric quasi-definite matrix, ordered by
// AMD (SuiteSparse) with the elimination tree of SuiteSparse LDL. The numeric
// step regularises dynamically: a pivot whose sign differs from the expected
// one, or that is tiny, is replaced by sign * delta, so the factorisation
// never breaks down; the caller restores accuracy by iterative refinement.
#pragma once
#include <vector>

namespace cone {

class LdlFactor {
 public:
  // The full (both triangles) pattern of the matrix in CSC form. The
  // elimination order is AMD's or, when given, `alternative` (a permutation:
  // alternative[k] is eliminated k-th), whichever fills less. Unknowns listed
  // in `last` are eliminated last in AMD's order, in that order (the dense
  // extra unknowns of the cone blocks, whose pivots only keep their expected
  // signs there). Returns false when the ordering fails.
  bool analyse(int n, const std::vector<int>& colptr, const std::vector<int>& rowind, const std::vector<int>& last = {},
               const std::vector<int>& alternative = {});
  // Which order was kept: "amd" or "alternative".
  const char* ordering() const { return ordering_; }
  // Factors the matrix with these values (same pattern as analyse).
  // `sign` gives the expected sign of each pivot (+1 or -1).
  // Returns the number of pivots that had to be regularised.
  int factor(const std::vector<double>& values, const std::vector<signed char>& sign, double eps, double delta);
  // Solves in place.
  void solve(std::vector<double>& b) const;
  long factor_nonzeros() const { return lnz_total_; }

 private:
  int n_ = 0;
  std::vector<int> ap_, ai_;
  std::vector<int> perm_, pinv_;
  std::vector<int> lp_, parent_, lnz_, li_;
  std::vector<double> lx_, d_;
  mutable std::vector<double> work_;
  std::vector<int> flag_, pattern_;
  std::vector<double> y_;
  long lnz_total_ = 0;
  const char* ordering_ = "amd";
  void symbolic();
};

}  // namespace cone
