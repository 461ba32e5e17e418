// The interface between the interior-point method and its linear algebra:
// the Newton system
//   [ 0  A'  G'   ] [dx]   [rx]
//   [ A  0   0    ] [dy] = [ry]
//   [ G  0  -W'W  ] [dz]   [rz]
// solved for any number of right-hand sides once the scaling W is set, and
// the residual of that system, against which every implementation refines
// its solutions (kkt.h: sparse LDL'; dense_kkt.h: dense Cholesky).
#pragma once
#include <string>
#include <vector>

#include "cone/cones.h"
#include "cone/problem.h"

namespace cone {

// What the interior-point method needs of its linear systems: set the
// scaling, then solve for any number of right-hand sides.
class LinearSystem {
 public:
  virtual ~LinearSystem() = default;
  virtual bool analysed() const = 0;
  // Sets the scaling blocks from `cones` and factors. Returns false on failure.
  virtual bool factor(const Cones& cones) = 0;
  // Solves for the right-hand side (rx, ry, rz); results in dx, dy, dz.
  // Returns the final residual (infinity norm) after refinement.
  virtual double solve(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
                       std::vector<double>& dx, std::vector<double>& dy, std::vector<double>& dz) = 0;
  // One line for the solver log: size, fill, refinement.
  virtual std::string summary() const = 0;
};

// The residual of the unexpanded Newton system for (x, y, z):
//   ex = rx - A'y - G'z,  ey = ry - A x,  ez = rz - (G x - W'W z),
// with W'W applied exactly; returns its infinity norm.
double newton_residual(const Problem& problem, const Cones& cones, const std::vector<double>& x,
                       const std::vector<double>& y, const std::vector<double>& z, const std::vector<double>& rx,
                       const std::vector<double>& ry, const std::vector<double>& rz, std::vector<double>& ex,
                       std::vector<double>& ey, std::vector<double>& ez);

}  // namespace cone
