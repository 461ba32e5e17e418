/*
 * Checks the selection routines on simulated populations and on a four-candidate case: dives give
 * NX distinct members within the limit, exchanges never lose value, fixings are honoured, and a
 * two-for-two step reaches what no single exchange can.
 */
#include "quorv/neighbourhood.h"

#include <gtest/gtest.h>

#include <set>

#include "quorv/test_population.h"

namespace quorv {
namespace {

// A selection fits when it has exactly NX distinct candidates, its recomputed x'Ax is within the
// limit and its stored value equals its members' sum.
void expect_fits(const Problem& p, const Selection& s) {
  ASSERT_EQ(static_cast<int>(s.members.size()), p.nx);
  EXPECT_EQ(std::set<int>(s.members.begin(), s.members.end()).size(), s.members.size());
  EXPECT_LE(selection_quadratic(p, s.members), p.limit());
  double v = 0;
  for (int i : s.members) v += p.value[static_cast<size_t>(i)];
  EXPECT_NEAR(v, s.value, 1e-9);
}

TEST(Neighbourhood, DiveHonoursTheFixingsAndExchangesOnlyGain) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    sim::PopulationOptions o{.candidates = 60, .nx = 8, .seed = seed, .tight_factor = 1.05};
    const Problem p = sim::simulated_problem(o);
    // Every candidate starts free (-1); value_dive takes those fixed at 1 first and skips those at
    // 0.
    Fixing fix(static_cast<size_t>(p.n()), -1);
    const Selection free_dive = dive_selection(p, fix);
    ASSERT_FALSE(free_dive.members.empty()) << "seed " << seed;
    expect_fits(p, free_dive);
    const Selection better = exchange_search(p, free_dive);
    expect_fits(p, better);
    EXPECT_GE(better.value, free_dive.value);
    // Fixings: one of the dive's members out, a non-member in.
    fix[static_cast<size_t>(free_dive.members[0])] = 0;
    // in ends as the lowest index outside the free dive, so it is a non-member.
    int in = 0;
    while (std::count(free_dive.members.begin(), free_dive.members.end(), in)) ++in;
    fix[static_cast<size_t>(in)] = 1;
    // value_dive may break the limit, so only its size, its stored x'Ax and its fixings are
    // checked.
    const Selection fixed_dive = value_dive(p, fix);
    ASSERT_EQ(static_cast<int>(fixed_dive.members.size()), p.nx);
    EXPECT_NEAR(fixed_dive.coancestry, selection_quadratic(p, fixed_dive.members), 1e-9);
    EXPECT_TRUE(std::count(fixed_dive.members.begin(), fixed_dive.members.end(), in));
    EXPECT_FALSE(std::count(fixed_dive.members.begin(), fixed_dive.members.end(), free_dive.members[0]));
  }
}

TEST(Neighbourhood, TwoForTwoFindsWhatOneForOneCannot) {
  // Candidates 2 and 3 are each related (0.5) to both members of {0, 1}
  // and not to each other: exchanging one of them in breaks the limit,
  // exchanging both in keeps it.
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(4, 4);
  // x'Ax is 2 for {0, 1} and for {2, 3}, but 1 + 1 + 2 * 0.5 = 3 for a mixed pair such as {0, 2}.
  for (int i : {2, 3})
    for (int j : {0, 1}) a(i, j) = a(j, i) = 0.5;
  Problem p;
  p.nx = 2;
  p.value = {1, 1, 5, 5};
  p.record = {1, 2, 3, 4};
  p.a = a;
  p.c = 2.0 / 8.0;
  Selection start;
  start.members = {0, 1};
  start.value = 2;
  start.coancestry = selection_quadratic(p, start.members);
  const Selection s = exchange_search(p, start);
  expect_fits(p, s);
  EXPECT_EQ(s.members, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace quorv
