/*
 * Checks that diagonal_perturbation returns a d that proven_psd confirms and that totals more than
 * a uniform shift. It also checks that a matrix with a negative eigenvalue gets an empty result.
 * Finally, it checks that relaxations built with the non-uniform d still bound the enumerated
 * optimum from above.
 */
#include "quorv/perturbation.h"

#include <gtest/gtest.h>

#include <limits>

#include "quorv/diagonal_shift.h"
#include "quorv/heuristic.h"
#include "quorv/relaxation.h"
#include "quorv/test_population.h"

namespace quorv {
namespace {

// A simulated population of n candidates, nx of them to choose, drawn from the given founders and
// seed.
sim::PopulationOptions family_pop(int n, int nx, uint64_t seed, int founders) {
  sim::PopulationOptions o{.candidates = n, .nx = nx, .founders = founders, .seed = seed, .tightness = 0.3};
  return o;
}

TEST(Perturbation, IsProvenAndBeatsTheUniformShift) {
  // Few founders: many sibs, so A has small eigenvalues that cap a uniform shift.
  const Problem p = sim::simulated_problem(family_pop(60, 8, 3, 6));
  const Eigen::VectorXd d = diagonal_perturbation(p.a, Eigen::VectorXd::Ones(p.n()));
  ASSERT_EQ(d.size(), p.n());
  // A margin of 0 is weaker than the positive margin used inside diagonal_perturbation, so this
  // must hold.
  EXPECT_TRUE(proven_psd(p.a, d, 0.0));
  EXPECT_GE(d.minCoeff(), 0.0);
  // A uniform shift gives every diagonal the same amount, diagonal_shift(p.a) * n in total, and
  // the per-candidate d must total more.
  EXPECT_GT(d.sum(), diagonal_shift(p.a) * p.n());
}

TEST(Perturbation, RefusesAMatrixThatIsNotPositiveSemidefinite) {
  // Two unit diagonals joined by 1.5 give the eigenvalue 1 - 1.5 = -0.5, so A is not PSD and the
  // result is empty.
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(3, 3);
  a(0, 1) = a(1, 0) = 1.5;
  EXPECT_EQ(diagonal_perturbation(a, Eigen::VectorXd::Ones(3)).size(), 0);
}

TEST(Perturbation, IdentityGivesItsWholeDiagonal) {
  const Eigen::VectorXd d = diagonal_perturbation(Eigen::MatrixXd::Identity(4, 4), Eigen::VectorXd::Ones(4));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(d[i], 1.0, 1e-5);
}

TEST(Perturbation, RelaxationBoundsStayAboveTheEnumeratedOptimum) {
  // Non-uniform d: every dual point's bound, the solved bound and every
  // flip bound that settles a node must stay above the best selection.
  for (uint64_t seed : {5u, 6u, 7u}) {
    // Thirteen candidates are few enough for enumerated_best to try every selection.
    const Problem p = sim::simulated_problem(family_pop(13, 5, seed, 4));
    const Eigen::VectorXd d = diagonal_perturbation(p.a, Eigen::VectorXd::Ones(p.n()));
    ASSERT_EQ(d.size(), p.n());
    const Relaxation rel(p, d);
    Fixing free(static_cast<size_t>(p.n()), -1);
    const double best = sim::enumerated_best(p, free);
    for (double lambda : {0.0, 0.3, 3.0}) {
      const Eigen::VectorXd x = Eigen::VectorXd::Constant(p.n(), double(p.nx) / p.n());
      EXPECT_GE(rel.dual_bound(free, x, lambda), best);
    }
    const RelaxationResult r = rel.solve(free, {});
    EXPECT_GE(r.bound, best - 1e-9);
    // The perturbed bound must be no weaker than the bound with the uniform shift floored at 0.
    EXPECT_LE(r.bound, Relaxation(p, std::max(diagonal_shift(p.a), 0.0)).solve(free, {}).bound + 1e-6);
    for (const auto& f : rel.flip_bounds(free, r.x, r.dual_s, r.dual_mu)) {
      Fixing forced = free;
      // The candidate is forced to the value opposite fix_to, and the flip bound must still cover
      // the best selection of that restricted problem.
      forced[static_cast<size_t>(f.candidate)] = static_cast<int8_t>(1 - f.fix_to);
      EXPECT_GE(f.bound, sim::enumerated_best(p, forced) - 1e-9) << "seed " << seed << " candidate " << f.candidate;
    }
  }
}

}  // namespace
}  // namespace quorv
