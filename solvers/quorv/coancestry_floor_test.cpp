/*
 * Checks the floors against exhaustive enumeration on small simulated problems: the coancestry
 * floors stay below each node's cheapest selection, fix_out() removes only candidates no fitting
 * selection holds, and value_bound() stays above the best fitting value. A hand-built case checks
 * that excludes() is exact at the cheapest pair.
 */
#include "quorv/coancestry_floor.h"

#include <gtest/gtest.h>

#include <limits>

#include "quorv/heuristic.h"
#include "quorv/perturbation.h"
#include "quorv/test_population.h"

namespace quorv {
namespace {

// Smallest x'Ax over the node's selections, by enumeration (+inf: none).
double enumerate_min(const Problem& p, const Fixing& fix) {
  double best = std::numeric_limits<double>::infinity();
  // All 2^n masks are tried, so n must stay below 32; n = 12 gives 4096.
  for (unsigned mask = 0; mask < (1u << p.n()); ++mask) {
    if (__builtin_popcount(mask) != p.nx) continue;
    std::vector<int> s;
    bool fits = true;
    for (int i = 0; i < p.n(); ++i) {
      const bool in = mask & (1u << i);
      // A mask fails when it drops a fixed-in candidate or holds a fixed-out one.
      if ((fix[static_cast<size_t>(i)] == 1 && !in) || (fix[static_cast<size_t>(i)] == 0 && in)) fits = false;
      if (in) s.push_back(i);
    }
    if (fits) best = std::min(best, selection_quadratic(p, s));
  }
  return best;
}

TEST(CoancestryFloor, StaysBelowEveryNodesSmallestCoancestry) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    sim::PopulationOptions o{.candidates = 12, .nx = 5, .founders = 4, .seed = seed};
    const Problem p = sim::simulated_problem(o);
    const CoancestryFloor floor(p);
    const Eigen::VectorXd d = diagonal_perturbation(p.a, Eigen::VectorXd::Ones(p.n()));
    std::vector<Fixing> nodes(4, Fixing(static_cast<size_t>(p.n()), -1));
    nodes[1][0] = 1;
    nodes[2][0] = 1, nodes[2][3] = 1, nodes[2][5] = 0;
    // Six candidates fixed out leave six free for five open places.
    for (int i = 0; i < 6; ++i) nodes[3][static_cast<size_t>(i)] = 0;
    for (const Fixing& fix : nodes) {
      const double truth = enumerate_min(p, fix);
      EXPECT_LE(floor.lower(fix), truth + 1e-12) << "seed " << seed;
      EXPECT_LE(floor.convex_lower(fix, d), truth + 1e-12) << "seed " << seed;
      // With d = 0, convex_lower works on A itself, as B = A.
      EXPECT_LE(floor.convex_lower(fix, Eigen::VectorXd::Zero(p.n())), truth + 1e-12);
    }
  }
}

// Whether some selection of the node within the limit holds candidate i.
bool some_fit_holds(const Problem& p, Fixing fix, int i) {
  fix[static_cast<size_t>(i)] = 1;
  // enumerated_best is read as -infinity when no selection of the node within the limit exists.
  return sim::enumerated_best(p, fix) > -std::numeric_limits<double>::infinity();
}

TEST(CoancestryFloor, FixesOutOnlyCandidatesThatNoFittingSelectionHolds) {
  int fixed_out = 0;
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    sim::PopulationOptions o{.candidates = 12, .nx = 5, .founders = 3, .seed = seed, .tight_factor = 1.05};
    const Problem p = sim::simulated_problem(o);
    const CoancestryFloor floor(p);
    std::vector<Fixing> nodes(3, Fixing(static_cast<size_t>(p.n()), -1));
    nodes[1][0] = 1;
    nodes[2][1] = 1, nodes[2][2] = 0;
    for (const Fixing& node : nodes) {
      Fixing fix = node;
      fixed_out += floor.fix_out(fix);
      for (int i = 0; i < p.n(); ++i)
        if (node[static_cast<size_t>(i)] == -1 && fix[static_cast<size_t>(i)] == 0) {
          EXPECT_FALSE(some_fit_holds(p, node, i)) << "seed " << seed << " candidate " << i;
        }
    }
  }
  EXPECT_GT(fixed_out, 0);  // the cases do exercise it
}

TEST(CoancestryFloor, ValueBoundHoldsForEveryNode) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    for (double factor : {1.002, 1.1, 1.5}) {
      sim::PopulationOptions o{.candidates = 12, .nx = 5, .founders = 3, .seed = seed, .tight_factor = factor};
      const Problem p = sim::simulated_problem(o);
      const CoancestryFloor floor(p);
      std::vector<Fixing> nodes(3, Fixing(static_cast<size_t>(p.n()), -1));
      nodes[1][0] = 1;
      nodes[2][1] = 1, nodes[2][2] = 0, nodes[2][3] = 1;
      for (const Fixing& fix : nodes) {
        const double best = sim::enumerated_best(p, fix);
        // Nodes with no fitting selection have no value to compare with, so they are skipped.
        if (best > -std::numeric_limits<double>::infinity()) {
          EXPECT_GE(floor.value_bound(fix), best) << "seed " << seed << " factor " << factor;
        }
      }
    }
  }
}

TEST(CoancestryFloor, ProvesALimitBelowEverySelection) {
  // Sibs (0.5 apart) and a half-sib: any two of the three cost more than 2 + 2 * 0.25.
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(3, 3);
  a(0, 1) = a(1, 0) = 0.5;
  a(0, 2) = a(2, 0) = a(1, 2) = a(2, 1) = 0.25;
  Problem p;
  p.nx = 2;
  p.value = {1, 2, 3};
  p.record = {1, 2, 3};
  p.a = a;
  // Pair costs: 0 with 1 gives 1 + 1 + 2 * 0.5 = 3, each pair with 2 gives 1 + 1 + 2 * 0.25 = 2.5.
  // Every g is 1 + 0.25 = 1.25, so lower() is exactly 2.5.
  const Fixing free(3, -1);
  p.c = 2.4 / 8.0;  // limit 2.4 < 2.5, the cheapest pair
  EXPECT_TRUE(CoancestryFloor(p).excludes(free));
  p.c = 2.5 / 8.0;
  // At limit 2.5 the cheapest pair fits exactly; slack_limit() keeps the equal floor from
  // excluding it.
  EXPECT_FALSE(CoancestryFloor(p).excludes(free));
  // The convex floor, lowered further by its rounding margin, must not exclude the 2.5 pair
  // either.
  EXPECT_FALSE(CoancestryFloor(p).convex_excludes(free, Eigen::VectorXd::Constant(3, 0.4)));
}

}  // namespace
}  // namespace quorv
