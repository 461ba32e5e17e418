// Solves problems of the reduced shape (reduced.h) on a working set of the
// bounded variables: every variable outside the set is held at its lower
// bound; the small problem over the set, whose cone is compressed through the
// Cholesky factor R of C_W'C_W, is solved by the interior-point method with
// dense linear algebra; reduced costs over all variables (one application of
// C and C') bring in the variables that would improve the objective, or, when
// the small problem is infeasible, those that break its certificate. When no
// variable outside prices in, the small problem's optimum, extended by the
// lower bounds, is the whole problem's; its duals are extended to every row.
//
// The cost per round is linear in the problem's nonzeros times the number of
// new variables, plus the dense work on the set, so it suits problems whose
// optimum has few variables off their lower bound. When the set would grow
// past `max_set`, or a small problem ends in a numerical failure, or the
// extended point fails its check, `solved` comes back false and the caller
// solves the whole problem instead. The units: working_set_members.h (the
// set), first_set.h, compressed_problem.h, pricing.h, extend_solution.h.
#pragma once
#include "cone/ipm.h"
#include "cone/problem.h"
#include "cone/reduced.h"

namespace cone {

struct WorkingSetSettings {
  int max_set = 4000;
  int max_rounds = 40;
  int first_set = 60;  // at least this many variables to start with
  // ... and, for a single equality of positive coefficients (a census), enough
  // of them to meet it this many times over.
  double first_capacity = 1.5;
  int max_added = 100;             // per round
  double improvement_tol = 1e-10;  // relative bound on what prices in
  // solve_any() solves whole a problem of at most this many variables,
  // equalities and cone rows together.
  int solve_whole_up_to = 3000;
};

// `solved` false: not settled this way (the log says why).
Result solve_working_set(const Problem& problem, const ReducedForm& form, const Settings& settings,
                         const WorkingSetSettings& ws, bool& solved);

// The whole engine as the solver program uses it: the working set when the
// problem has the reduced shape and it settles the problem, else solve(). The
// log says why the working set was not used or did not settle the problem.
Result solve_any(const Problem& problem, const Settings& settings = {}, const WorkingSetSettings& ws = {});

}  // namespace cone
