/*
 * Checks interchangeable_classes on a hand-built matrix, where the exact grouping and member order
 * are known, and on a simulated population, where every class with more than one member is checked
 * against the definition of interchangeable candidates.
 */
#include "quorv/classes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "quorv/test_population.h"

namespace quorv {
namespace {

TEST(Classes, GroupsFullSibsByValue) {
  // Candidates 0, 2, 3: full sibs; 1 and 4: unrelated to everyone, and so
  // interchangeable with each other; 5: a half sib of the family.
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(6, 6);
  for (int i : {0, 2, 3})
    for (int j : {0, 2, 3})
      if (i != j) a(i, j) = 0.5;
  for (int i : {0, 2, 3}) a(i, 5) = a(5, i) = 0.25;
  Problem p;
  p.nx = 2;
  p.value = {1.0, 5.0, 3.0, 2.0, 5.0, 9.0};
  p.record = {1, 2, 3, 4, 5, 6};
  p.a = a;
  const Classes c = interchangeable_classes(p);
  // Values 3, 2 and 1 put 2, 3, 0 in that order; 1 and 4 tie on 5.0 and so fall back to index
  // order.
  std::vector<std::vector<int>> expected = {{2, 3, 0}, {1, 4}, {5}};
  std::vector<std::vector<int>> got = c.members;
  // Class ids follow the key sort, so classes are compared after ordering by size, which differs
  // for all three here.
  std::sort(got.begin(), got.end(), [](const auto& x, const auto& y) { return x.size() > y.size(); });
  EXPECT_EQ(got, expected);
  for (size_t k = 0; k < c.members.size(); ++k)
    for (int i : c.members[k]) EXPECT_EQ(c.class_of[static_cast<size_t>(i)], static_cast<int>(k));
}

TEST(Classes, MembersAreInterchangeableInASimulatedPopulation) {
  sim::PopulationOptions o{.candidates = 80, .nx = 5, .founders = 6};
  const Problem p = sim::simulated_problem(o);
  const Classes c = interchangeable_classes(p);
  size_t shared = 0;
  for (const auto& m : c.members) {
    if (m.size() > 1) shared += m.size();
    for (size_t u = 1; u < m.size(); ++u) {
      // Only the first member is compared with the rest: it must hold at least their value and
      // match each of them entry by entry.
      const int i = m[0], j = m[u];
      EXPECT_GE(p.value[static_cast<size_t>(i)], p.value[static_cast<size_t>(j)]);
      EXPECT_EQ(p.a(i, i), p.a(j, j));
      for (int k = 0; k < p.n(); ++k)
        if (k != i && k != j) {
          EXPECT_EQ(p.a(i, k), p.a(j, k)) << i << " " << j << " " << k;
        }
    }
  }
  EXPECT_GT(shared, 0u);  // the simulator breeds full-sib families
}

}  // namespace
}  // namespace quorv
