// A feasible selection near a relaxed one.
//
// Contract: improve_selection() starts from the NX candidates with the
// highest scores and searches by swapping one member for one non-member:
// ascents on value - rho * x'Ax for a range of penalties rho (found by
// bisection around `rho_hint`), a repair that lowers x'Ax until the limit
// holds, and a final ascent in value that keeps the limit. It returns the
// best selection within the limit that it met, or an empty selection when it
// met none. A returned selection has NX distinct candidates and satisfies the
// limit as recomputed from the matrix.
#pragma once
#include <vector>

#include "quorv/problem.h"

namespace quorv {

struct Selection {
  std::vector<int> members;  // candidate indices, ascending
  double value = 0;          // sum of their values
  double coancestry = 0;     // x'Ax of the selection
};

Selection improve_selection(const Problem& p, const std::vector<double>& score, double rho_hint = 0.0);
// x'Ax recomputed from the matrix, and the check against the limit.
double selection_quadratic(const Problem& p, const std::vector<int>& members);

}  // namespace quorv
