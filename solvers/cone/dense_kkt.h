// The Newton systems of the interior-point method for small problems with
// dense data (few variables, cone blocks that touch most of them), solved by
// eliminating the cone rows and then the variables:
//   H = G' W^-2 G,  S = A H^-1 A',
// each factored by a dense Cholesky with a small static regularisation, and
// every solve refined against the unexpanded system (as Kkt does). Each
// second-order cone's share of H is eta^-2 (2 q q' - G'JG) with q = G'w^
// (w^ = J w, J = diag(1, -I)), so the constant G'JG is formed once and an
// iteration costs O(n^2) plus the factorisations.
#pragma once
#include <Eigen/Dense>
#include <string>
#include <utility>
#include <vector>

#include "cone/cones.h"
#include "cone/linear_system.h"
#include "cone/problem.h"

namespace cone {

class DenseKkt : public LinearSystem {
 public:
  DenseKkt(const Problem& problem, const Cones& cones, double static_reg = 1e-14, int refine_steps = 8);
  bool analysed() const override { return true; }
  bool factor(const Cones& cones) override;
  double solve(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
               std::vector<double>& dx, std::vector<double>& dy, std::vector<double>& dz) override;
  std::string summary() const override;

 private:
  void direct(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
              Eigen::VectorXd& x, Eigen::VectorXd& y, Eigen::VectorXd& z);
  double residual(const std::vector<double>& rx, const std::vector<double>& ry, const std::vector<double>& rz,
                  const Eigen::VectorXd& x, const Eigen::VectorXd& y, const Eigen::VectorXd& z, std::vector<double>& ex,
                  std::vector<double>& ey, std::vector<double>& ez);
  void w2_inverse(const std::vector<double>& v, std::vector<double>& out) const;

  const Problem& problem_;
  const Cones* cones_ = nullptr;
  int n_, p_, m_;
  double reg_;
  int refine_steps_;
  long refinements_ = 0;
  std::vector<std::vector<std::pair<int, double>>> lp_rows_;  // orthant rows' entries
  Eigen::MatrixXd a_;                                         // p x n
  std::vector<Eigen::MatrixXd> gsoc_;                         // per cone: its rows of G, q x n
  std::vector<Eigen::MatrixXd> gram_;                         // per cone: G'JG
  Eigen::MatrixXd h_;
  Eigen::LLT<Eigen::MatrixXd> hfac_, sfac_;
  Eigen::MatrixXd hinv_at_;  // H^-1 A'
  mutable std::vector<double> t1_, t2_;
};

}  // namespace cone
