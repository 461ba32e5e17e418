#include "quorv/diagonal_shift.h"

#include <algorithm>
#include <cmath>

namespace quorv {

double diagonal_shift(const Eigen::MatrixXd& a) {
  const int n = static_cast<int>(a.rows());
  if (n == 0) return 0.0;
  Eigen::LLT<Eigen::MatrixXd> llt(a);
  if (llt.info() != Eigen::Success) return -1.0;
  // Power iteration on A^-1 estimates the smallest eigenvalue of A from above.
  Eigen::VectorXd z = Eigen::VectorXd::Ones(n);
  for (int i = 0; i < n; ++i) z[i] += 0.1 * std::sin(1.0 + i);
  z.normalize();
  double estimate = a.diagonal().minCoeff();
  for (int it = 0; it < 30; ++it) {
    Eigen::VectorXd y = llt.solve(z);
    const double rq = z.dot(y);  // Rayleigh quotient of A^-1
    if (!(rq > 0)) break;
    estimate = std::min(estimate, 1.0 / rq);
    z = y.normalized();
  }
  // Keep only a shift that a factorisation proves.
  for (double s = 0.97 * estimate; s > 1e-6; s *= 0.7) {
    Eigen::MatrixXd shifted = a;
    shifted.diagonal().array() -= s;
    Eigen::LLT<Eigen::MatrixXd> check(shifted);
    if (check.info() == Eigen::Success) return s;
  }
  return 0.0;
}

}  // namespace quorv
