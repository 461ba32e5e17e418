/*
 * Measures the residual of the unexpanded Newton system, block by block, for a candidate solution,
 * and returns its infinity norm.
 */
#include "cone/linear_system.h"

#include <algorithm>
#include <cmath>

namespace cone {

double newton_residual(const Problem& P, const Cones& cones, const std::vector<double>& x, const std::vector<double>& y,
                       const std::vector<double>& z, const std::vector<double>& rx, const std::vector<double>& ry,
                       const std::vector<double>& rz, std::vector<double>& ex, std::vector<double>& ey,
                       std::vector<double>& ez) {
  double err = 0.0;
  std::vector<double> t(static_cast<size_t>(P.n), 0.0);
  // The multiply routines add into their output, so t starts at zero and collects A'y + G'z.
  P.A.multiply_transpose_add(y, t);
  P.G.multiply_transpose_add(z, t);
  ex.resize(static_cast<size_t>(P.n));
  for (int j = 0; j < P.n; ++j) {
    ex[j] = rx[j] - t[j];
    err = std::max(err, std::abs(ex[j]));
  }
  std::vector<double> ax(static_cast<size_t>(P.p()), 0.0);
  P.A.multiply_add(x, ax);
  ey.resize(static_cast<size_t>(P.p()));
  for (int i = 0; i < P.p(); ++i) {
    ey[i] = ry[i] - ax[i];
    err = std::max(err, std::abs(ey[i]));
  }
  std::vector<double> gx(static_cast<size_t>(P.m()), 0.0), wz, w2z;
  P.G.multiply_add(x, gx);
  // W is applied twice to z, so the z block is never formed as a matrix.
  cones.apply_w(z, wz);
  cones.apply_w(wz, w2z);
  ez.resize(static_cast<size_t>(P.m()));
  for (int i = 0; i < P.m(); ++i) {
    ez[i] = rz[i] - (gx[i] - w2z[i]);
    err = std::max(err, std::abs(ez[i]));
  }
  return err;
}

}  // namespace cone
