/*
 * Keeps the set's members and the dense Q = C_W'C_W; the ReducedForm it refers to must outlive it.
 */
#include "cone/working_set_members.h"

#include "cone/out_of_memory.h"

namespace cone {

WorkingSet::WorkingSet(const ReducedForm& f)
    : f_(f), pos_(static_cast<size_t>(f.nx), -1), scatter_(static_cast<size_t>(f.nx), 0.0) {}

// Each fresh variable must not be a member yet. C'C e_j is column j of C'C, so its entries at the
// members fill the new row and column; with old = 2 and k = 1, Q grows from 2x2 to 3x3.
void WorkingSet::add(const std::vector<int>& fresh) {
  const int old = size(), k = static_cast<int>(fresh.size());
  for (int j : fresh) {
    pos_[j] = static_cast<int>(members_.size());
    members_.push_back(j);
  }
  const double side = old + k;
  Eigen::MatrixXd grown =
      allocating("the working set's matrix", 8.0 * side * side, [&] { return Eigen::MatrixXd(old + k, old + k); });
  grown.topLeftCorner(old, old) = q_;
  std::vector<double> unit(static_cast<size_t>(f_.nx), 0.0), cu, qu;
  for (int a = 0; a < k; ++a) {
    unit[fresh[a]] = 1.0;
    f_.apply_c(unit, cu);
    f_.apply_ct(cu, qu);
    unit[fresh[a]] = 0.0;
    for (int b = 0; b < old + k; ++b) {
      grown(b, old + a) = qu[members_[b]];
      grown(old + a, b) = qu[members_[b]];
    }
  }
  q_ = std::move(grown);
}

// Zeroing the entries again keeps scatter_ zero outside the set for the next call.
void WorkingSet::apply_c(const Eigen::VectorXd& v, std::vector<double>& out) const {
  for (int b = 0; b < size(); ++b) scatter_[members_[b]] = v[b];
  f_.apply_c(scatter_, out);
  for (int b = 0; b < size(); ++b) scatter_[members_[b]] = 0.0;
}

}  // namespace cone
