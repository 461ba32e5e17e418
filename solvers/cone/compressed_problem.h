// The small problem of a working set (working_set.h): variables d_W
// (x = x0 + d, x0 the lower bounds) within [0, upper - lower], the other
// equalities, and the cone compressed to (h0, t - R d, sqrt(kappa)) with
// R'R = C_W'C_W and R't = C_W'e0, so that |t - R d|^2 + kappa = |e0 - C_W d|^2.
// R is the Cholesky factor when C_W has full column rank, otherwise the root
// of the eigenvalues that are not zero (then R has fewer rows than the set
// has variables).
#pragma once
#include <Eigen/Dense>
#include <vector>

#include "cone/problem.h"
#include "cone/reduced.h"
#include "cone/working_set_members.h"

namespace cone {

// What every round's small problem is built from: the base point x0 (every
// x at its lower bound) and the data of the whole problem taken there.
struct BasePoint {
  std::vector<double> x0;     // the lower bounds
  std::vector<double> e0;     // cone rows after the first at x0
  double ee = 0.0;            // |e0|^2
  std::vector<double> pe;     // C'e0
  std::vector<double> rhs_o;  // the other equalities' right-hand side less their value at x0
  std::vector<double> range;  // upper - lower of each x
};
BasePoint base_point(const ReducedForm& form);

struct CompressedProblem {
  Problem problem;
  std::vector<int> lo_row, hi_row;  // orthant rows of each member (hi: -1 if none)
  int rows = 0;                     // of R
  Eigen::MatrixXd l;                // Cholesky: R = l'
  Eigen::MatrixXd v;                // otherwise R = diag(root) v'
  Eigen::VectorXd root;
  Eigen::VectorXd t;
  bool cholesky = true;
  // e0 - C_W R^+ t: the part of e0 that C_W cannot reach, of norm sqrt(kappa).
  std::vector<double> e0perp;
  double kappa_root = 0.0;

  // dw = R^+ z (R^+ the pseudo-inverse): C_W dw then has C_W'(C_W dw) = R'z.
  Eigen::VectorXd pseudo_inverse(const Eigen::VectorXd& z) const;
};

// Builds the small problem over the set, with its last cone row sqrt(kappa);
// false when the set's Q can be factored neither way.
bool build_compressed(const ReducedForm& form, const WorkingSet& set, const BasePoint& base, CompressedProblem& s);

}  // namespace cone
