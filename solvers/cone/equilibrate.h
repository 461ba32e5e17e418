// Scaling of a conic program before the solve (Ruiz equilibration): columns
// by D, equality rows by E, cone rows by F (one common factor per
// second-order cone, so the cone itself is kept). The scaled problem is
//   min (Dc)'x  s.t. (E A D) x = E b,  (F G D) x + s = F h,
// and its solution maps back by x = D xs, y = E ys, z = F zs, s = ss / F.
// The objective is then scaled by one factor so that its size matches the
// right-hand sides': an objective far smaller than b and h (shares of a census
// against values per share) otherwise costs the method many short steps.
// That factor scales the duals, and is divided out of y and z on the way back.
#pragma once
#include <vector>

#include "cone/problem.h"

namespace cone {

struct Equilibration {
  std::vector<double> D, E, F;
  double objective = 1.0;  // the factor applied to c
};

// Scales `problem` in place and returns the factors.
Equilibration equilibrate(Problem& problem, int passes = 10);

// Maps a solution of the scaled problem back to the original one.
void unscale(const Equilibration& eq, std::vector<double>& x, std::vector<double>& y, std::vector<double>& s,
             std::vector<double>& z);

}  // namespace cone
