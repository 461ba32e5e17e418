// A feasible selection near a relaxed one.
//
// Contract: improve_selection() takes the NX candidates with the highest
// scores, swaps members out for non-members until x'Ax <= limit, then makes
// the best value-raising swap that keeps the limit until none is left. It
// returns an empty selection when it cannot reach the limit. A returned
// selection has NX distinct candidates and satisfies the limit as recomputed
// from the matrix.
#pragma once
#include <vector>

#include "problem.h"

namespace quorv {

struct Selection {
  std::vector<int> members;  // candidate indices, ascending
  double value = 0;          // sum of their values
  double coancestry = 0;     // x'Ax of the selection
};

Selection improve_selection(const Problem& p, const std::vector<double>& score);
// x'Ax recomputed from the matrix, and the check against the limit.
double selection_quadratic(const Problem& p, const std::vector<int>& members);

}  // namespace quorv
