// The largest uniform diagonal shift that keeps a matrix positive semidefinite.
//
// Contract: diagonal_shift(A) returns the largest s >= 0 found for which
// A - s I is positive semidefinite, as proven by a Cholesky factorisation;
// -1 when A itself is not. For a selection of NX candidates,
// x'Ax = x'(A - sI)x + s NX, and the relaxation of the right-hand form is the
// tighter one.
#pragma once
#include <Eigen/Dense>

namespace quorv {

double diagonal_shift(const Eigen::MatrixXd& a);

}  // namespace quorv
