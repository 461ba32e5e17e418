/*
 * Randomised checks, from fixed seeds, of Cones on an orthant of 2 and one cone of 4. The first
 * test checks that the scaling maps s and z to the same lambda and that W^2 matches the split form
 * the linear systems use. The second checks that max_step lands on the boundary and that divide
 * inverts product.
 */
#include "cone/cones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A point strictly inside an orthant of 2 and a cone of 4.
std::vector<double> interior(std::mt19937& rng) {
  std::normal_distribution<double> n(0.0, 1.0);
  std::vector<double> v(6);
  for (double& e : v) e = n(rng);
  // Orthant entries are at least 0.1 and the head exceeds the tail norm by at least 0.05, so the
  // point is strictly interior and update_scaling cannot fail on it.
  v[0] = std::abs(v[0]) + 0.1;
  v[1] = std::abs(v[1]) + 0.1;
  v[2] = std::sqrt(v[3] * v[3] + v[4] * v[4] + v[5] * v[5]) + 0.05 + std::abs(n(rng));
  return v;
}

TEST(Cones, ScalingMapsBothPointsToLambdaAndItsSquareSplitsExactly) {
  std::mt19937 rng(5);
  cone::Cones K(2, {4});
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<double> s = interior(rng), z = interior(rng), lambda, ws, v(6), wv, wwv;
    ASSERT_TRUE(K.update_scaling(s, z, lambda));
    K.apply_w_inverse(s, ws);
    // lambda is built as W z, so matching W^-1 s against it checks the defining property W^2 z =
    // s.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(ws[i], lambda[i], 1e-12 * (1 + std::abs(ws[i])));
    // W^2 v against eta^2 (D + u u' - v v') v, the form the linear systems use.
    for (double& e : v) e = std::normal_distribution<double>(0.0, 1.0)(rng);
    K.apply_w(v, wv);
    K.apply_w(wv, wwv);
    const cone::SocScaling& sc = K.soc_scaling()[0];
    const double u[4] = {sc.u0, sc.u1 * sc.w[1], sc.u1 * sc.w[2], sc.u1 * sc.w[3]};
    const double vv[4] = {0.0, sc.v1 * sc.w[1], sc.v1 * sc.w[2], sc.v1 * sc.w[3]};
    double ud = 0, vd = 0;
    for (int i = 0; i < 4; ++i) {
      ud += u[i] * v[2 + i];
      vd += vv[i] * v[2 + i];
    }
    for (int i = 0; i < 4; ++i) {
      const double d = i == 0 ? sc.d1 : 1.0;
      const double expect = sc.eta * sc.eta * (d * v[2 + i] + u[i] * ud - vv[i] * vd);
      EXPECT_NEAR(wwv[2 + i], expect, 1e-10 * (1 + std::abs(expect)));
    }
    // On the orthant, W^2 is the diagonal s / z that lp_w2 exposes.
    EXPECT_NEAR(wwv[0], K.lp_w2()[0] * v[0], 1e-12 * (1 + std::abs(wwv[0])));
  }
}

TEST(Cones, StepToTheBoundaryAndJordanDivision) {
  std::mt19937 rng(9);
  cone::Cones K(2, {4});
  std::normal_distribution<double> n(0.0, 3.0);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<double> s = interior(rng), d(6);
    for (double& e : d) e = n(rng);
    const double a = K.max_step(s, d, 1e6);
    auto inside = [&](double t) {
      std::vector<double> p(6);
      for (int i = 0; i < 6; ++i) p[i] = s[i] + t * d[i];
      return K.min_eigenvalue(p) >= 0.0;
    };
    // A step equal to the cap means no boundary was hit, so there is nothing to check.
    if (a < 1e6) {
      // The point is inside just short of a and outside just past it, which pins a to the boundary
      // within a relative 1e-6.
      EXPECT_TRUE(inside(a * (1 - 1e-9)));
      EXPECT_FALSE(inside(a * (1 + 1e-6)));
    }
    std::vector<double> x, back;
    K.divide(s, d, x);
    K.product(s, x, back);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(back[i], d[i], 1e-10 * (1 + std::abs(d[i])));
  }
}

}  // namespace
