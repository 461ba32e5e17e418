// From a working set's small problem (compressed_problem.h) back to the whole
// problem: the cone duals over every cone row, and the point and duals of the
// whole problem, every variable outside the set at its lower bound.
#pragma once
#include <vector>

#include "cone/compressed_problem.h"
#include "cone/ipm.h"
#include "cone/problem.h"
#include "cone/reduced.h"
#include "cone/working_set_members.h"

namespace cone {

// z1 = C_W R^+ z_vec + z_last e0perp / sqrt(kappa) keeps C_W'z1 = R'z_vec
// (e0perp is orthogonal to C_W's range), and |z1| is the norm of the set's
// (z_vec, z_last), so the extended duals stay in the dual cone and keep the
// set's complementarity.
void cone_duals(const WorkingSet& set, const CompressedProblem& s, const Result& small, std::vector<double>& z1);

// Fills out's x (zero for a certificate of infeasibility, which has no primal
// part), y, z, s and both objectives from the small problem's result, its
// cone duals z1 and the reduced costs rc of every x (pricing.h).
void extend_solution(const Problem& problem, const ReducedForm& form, const WorkingSet& set, const CompressedProblem& s,
                     const BasePoint& base, const Result& small, const std::vector<double>& z1,
                     const std::vector<double>& rc, Result& out);

}  // namespace cone
