// Primal-dual interior-point method for linear and second-order cone
// programs (see problem.h), on the homogeneous self-dual embedding, with
// Nesterov-Todd scaling and Mehrotra's predictor-corrector. The problem is
// equilibrated first; the returned point is in the original units.
// Outcomes: optimal (the full tolerances met, or reduced ones by the last
// good point when numerical trouble stops the final steps), a certificate of primal or dual infeasibility, the
// iteration limit, or a numerical failure; an "optimal" point is checked
// against the original problem and downgraded to kUnknown if it fails.
#pragma once
#include <string>
#include <vector>

#include "cone/problem.h"
#include "cone/status.h"

namespace cone {

struct Settings {
  int max_iterations = 100;
  double feastol = 1e-9;  // relative primal and dual residuals
  double abstol = 1e-9;   // duality gap
  double reltol = 1e-9;   // relative duality gap
  // An optimal point met these after numerical trouble in the last steps.
  double reduced_feastol = 1e-8;
  double reduced_gaptol = 5e-9;  // absolute or relative duality gap
  double verify_tol = 1e-7;      // the final check of an optimal point
  double step_fraction = 0.99;
  int centrality_correctors = 2;  // Gondzio correctors per iteration, at most
  bool equilibrate = true;
  bool verbose_log = true;  // one log line per iteration
  // Dense Cholesky of the reduced systems instead of the sparse LDL' of the
  // whole one: for small problems whose cone blocks couple most variables.
  bool dense_linear_algebra = false;
};

struct Result {
  Status status = Status::kUnknown;
  std::vector<double> x, y, s, z;
  double primal_objective = 0.0;
  double dual_objective = 0.0;
  int iterations = 0;
  double primal_residual = 0.0, dual_residual = 0.0, gap = 0.0;
  double seconds = 0.0;
  std::string message;  // why the status, in words
  std::string log;      // readable iteration log
};

Result solve(const Problem& problem, const Settings& settings = {});

}  // namespace cone
