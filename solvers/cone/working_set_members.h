// The variables of a working set (working_set.h) and what is known of C over
// them: Q = C_W'C_W, grown by one application of C and C' per new member.
#pragma once
#include <Eigen/Dense>
#include <vector>

#include "cone/reduced.h"

namespace cone {

class WorkingSet {
 public:
  explicit WorkingSet(const ReducedForm& form);

  int size() const { return static_cast<int>(members_.size()); }
  // The members in the order they came in: member b is variable members()[b].
  const std::vector<int>& members() const { return members_; }
  bool contains(int k) const { return pos_[k] >= 0; }
  const Eigen::MatrixXd& q() const { return q_; }

  // Adds variables that are not members yet, with their entries of Q.
  void add(const std::vector<int>& fresh);

  // out = C_W v (v over the members, out over the cone rows after the first).
  void apply_c(const Eigen::VectorXd& v, std::vector<double>& out) const;

 private:
  const ReducedForm& f_;
  std::vector<int> members_;
  std::vector<int> pos_;
  Eigen::MatrixXd q_;
  mutable std::vector<double> scatter_;  // v over all variables, zero outside the set
};

}  // namespace cone
