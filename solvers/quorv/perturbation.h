// A diagonal perturbation that tightens the relaxation.
//
// Contract: diagonal_perturbation(A, w) returns d with A - diag(d) positive
// semidefinite as proven by a Cholesky factorisation of A - diag(d) - eps I
// (eps a small margin), aiming to make sum w_i d_i large: it solves the dual
// problem min tr(A X), X_ii = w_i, X PSD, approximately by low-rank
// coordinate steps and reads d from its stationarity condition. An empty
// vector when A itself is not proven positive semidefinite. Since
// x'Ax = x'(A - D)x + d'x for 0/1 x, a larger d (entrywise) gives a tighter
// convex relaxation; w says where it pays most.
#pragma once
#include <Eigen/Dense>

namespace quorv {

struct PerturbationOptions {
  int rank = 16;    // columns of the low-rank factor
  int sweeps = 20;  // coordinate passes over the candidates
};

Eigen::VectorXd diagonal_perturbation(const Eigen::MatrixXd& a, const Eigen::VectorXd& weight,
                                      const PerturbationOptions& options = {});

// True when A - diag(d) - margin I has a Cholesky factor.
bool proven_psd(const Eigen::MatrixXd& a, const Eigen::VectorXd& d, double margin);

}  // namespace quorv
