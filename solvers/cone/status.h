// Outcome codes of the cone solver, with the meanings the selection program
// relies on (the ECOS exit codes), and the check of a returned solution
// against its problem that must pass before a result may be called optimal.
#pragma once
#include <string>
#include <vector>

#include "cone/problem.h"

namespace cone {

enum class Status : int {
  kOptimal = 0,
  kPrimalInfeasible = 1,
  kDualInfeasible = 2,
  kIterationLimit = -1,
  kSearchDirection = -2,  // numerical problem in the search direction
  kOutsideCone = -3,      // numerical problem: iterates left the cone
  kUnknown = -7,
};

int code(Status s);
// A short readable name, e.g. "optimal", "primal infeasible".
std::string describe(Status s);

// Checks x (with s = h - G x) against the problem: A x = b and s in the cone,
// each to `tol` relative to the size of the right-hand side. Returns an empty
// text when the point passes, otherwise what failed and by how much.
std::string verify_solution(const Problem& problem, const std::vector<double>& x, double tol);

}  // namespace cone
