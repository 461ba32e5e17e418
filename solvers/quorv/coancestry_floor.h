// A cheap floor under the coancestry of any selection at a search node.
//
// Contract: CoancestryFloor(p).lower(fix) is at most x'Ax for every selection
// x of NX distinct candidates that honours the node's fixings (fix as in
// relaxation.h: -1 free, 0 out, 1 in). It counts the fixed-in block exactly,
// and for each free candidate its diagonal, its relationships to the fixed-in
// ones and the smallest relationships it could have to the other members, so
// a floor above the limit proves that no selection of the node fits. The
// relaxation cannot prove that on its own when most of the limit is taken
// by the members' own diagonal.
#pragma once
#include <Eigen/Dense>
#include <vector>

#include "quorv/fixing.h"
#include "quorv/problem.h"

namespace quorv {

class CoancestryFloor {
 public:
  explicit CoancestryFloor(const Problem& p);
  double lower(const Fixing& fix) const;
  // True when the floor shows that no selection of the node meets the limit.
  bool excludes(const Fixing& fix) const;
  // Fixes out every free candidate that no selection of the node within the
  // limit can hold: the floor of the node with that candidate fixed in
  // exceeds the limit. Returns how many it fixed out; a node it empties is
  // then excluded.
  int fix_out(Fixing& fix) const;
  // An upper bound on the value of any selection of the node within the
  // limit: every such selection's members still open have contributions g
  // (see contributions()) that sum to at most the limit minus the fixed-in
  // block, so the Lagrangian dual of that knapsack with m members bounds
  // their value. -infinity when no selection of the node fits the floor.
  double value_bound(const Fixing& fix) const;
  // A floor from convexity: with A - diag(d) positive semidefinite,
  // q(z) = z'(A - D)z + d'z equals z'Az for 0/1 z and lies above its
  // tangent plane at any point, whose minimum over the node's selections is
  // exact. Frank-Wolfe steps move the point towards the minimum of q; it
  // stops as soon as the floor passes the limit or q drops below it.
  double convex_lower(const Fixing& fix, const Eigen::VectorXd& d, int iterations = 300) const;
  bool convex_excludes(const Fixing& fix, const Eigen::VectorXd& d) const;

 private:
  // A node's members still open (m), the fixed-in block's x'Ax, and per free
  // candidate (in `free`) its least contribution g to the node's x'Ax when it
  // joins: diagonal, twice its relationships to those fixed in, and its m - 1
  // smallest relationships to the others.
  struct Contributions {
    int m = 0;
    double fixed = 0;
    std::vector<int> free;
    std::vector<double> g;
  };
  Contributions contributions(const Fixing& fix) const;
  double slack_limit() const;
  const Problem& p_;
  // smallest_(k, i): sum of the k smallest relationships of candidate i to
  // the others (k = 0 .. NX - 1).
  Eigen::MatrixXd smallest_;
};

}  // namespace quorv
