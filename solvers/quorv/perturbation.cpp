#include "quorv/perturbation.h"

#include <algorithm>
#include <cmath>

namespace quorv {

bool proven_psd(const Eigen::MatrixXd& a, const Eigen::VectorXd& d, double margin) {
  Eigen::MatrixXd b = a;
  b.diagonal() -= d;
  b.diagonal().array() -= margin;
  Eigen::LLT<Eigen::MatrixXd> llt(b);
  return llt.info() == Eigen::Success;
}

Eigen::VectorXd diagonal_perturbation(const Eigen::MatrixXd& a, const Eigen::VectorXd& weight,
                                      const PerturbationOptions& options) {
  const int n = static_cast<int>(a.rows());
  if (n == 0) return Eigen::VectorXd();
  const double scale = std::max(a.diagonal().cwiseAbs().maxCoeff(), 1e-300);
  const double margin = 1e-9 * scale;
  if (!proven_psd(a, Eigen::VectorXd::Zero(n), margin)) return Eigen::VectorXd();
  const int k = std::max(1, std::min(options.rank, n));
  Eigen::VectorXd w = weight.cwiseMax(1e-6 * std::max(weight.maxCoeff(), 1e-300));
  // Rows v_i of V with |v_i|^2 = w_i; X = V V'. A deterministic spread start.
  Eigen::MatrixXd v(n, k);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < k; ++c) v(i, c) = std::sin(1.0 + 1.7 * i + 2.9 * c * (i % 7 + 1));
  for (int i = 0; i < n; ++i) v.row(i) *= std::sqrt(w[i]) / std::max(v.row(i).norm(), 1e-300);
  // AV kept up to date so that each coordinate step costs O(n k).
  Eigen::MatrixXd av = a * v;
  Eigen::VectorXd d(n);
  for (int sweep = 0; sweep < options.sweeps; ++sweep) {
    for (int i = 0; i < n; ++i) {
      Eigen::RowVectorXd g = av.row(i) - a(i, i) * v.row(i);  // sum over j != i of A_ij v_j
      const double gn = g.norm();
      if (!(gn > 0)) continue;
      const Eigen::RowVectorXd vi = -std::sqrt(w[i]) / gn * g;
      const Eigen::RowVectorXd delta = vi - v.row(i);
      av.noalias() += a.col(i) * delta;
      v.row(i) = vi;
    }
  }
  // Stationarity (A - D) v_i = 0 gives d_i = A_ii - |g_i| / sqrt(w_i).
  for (int i = 0; i < n; ++i) {
    const Eigen::RowVectorXd g = av.row(i) - a(i, i) * v.row(i);
    d[i] = std::max(a(i, i) - g.norm() / std::sqrt(w[i]), 0.0);
  }
  // The steps stop short of the optimum: lower d until a factorisation proves it.
  for (double back = 0; back<scale; back = back> 0 ? back * 3.0 : 1e-6 * scale) {
    Eigen::VectorXd trial = (d.array() - back).max(0.0).matrix();
    if (proven_psd(a, trial, margin)) return trial;
  }
  return Eigen::VectorXd::Zero(n);
}

}  // namespace quorv
