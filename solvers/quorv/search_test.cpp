#include "quorv/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "quorv/classes.h"
#include "quorv/perturbation.h"
#include "quorv/relaxation.h"
#include "quorv/test_population.h"

namespace quorv {
namespace {

// Best value of NX candidates within the limit, by enumeration (-inf: none).
double enumerate_best(const Problem& p) {
  const int n = p.n();
  double best = -std::numeric_limits<double>::infinity();
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    if (__builtin_popcount(mask) != p.nx) continue;
    std::vector<int> s;
    double v = 0;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i)) {
        s.push_back(i);
        v += p.value[static_cast<size_t>(i)];
      }
    if (selection_quadratic(p, s) <= p.limit()) best = std::max(best, v);
  }
  return best;
}

Problem small(std::vector<double> values, Eigen::MatrixXd a, int nx, double c) {
  Problem p;
  p.nx = nx;
  p.c = c;
  p.value = std::move(values);
  p.nt = static_cast<int32_t>(p.value.size());
  for (int i = 0; i < p.nt; ++i) p.record.push_back(i + 1);
  p.a = std::move(a);
  return p;
}

// Checks what every returned selection must satisfy.
void expect_valid(const Problem& p, const SearchResult& r) {
  ASSERT_EQ(static_cast<int>(r.best.members.size()), p.nx);
  std::set<int> distinct(r.best.members.begin(), r.best.members.end());
  EXPECT_EQ(static_cast<int>(distinct.size()), p.nx);
  EXPECT_LE(selection_quadratic(p, r.best.members), p.limit());
  double v = 0;
  for (int i : r.best.members) v += p.value[static_cast<size_t>(i)];
  EXPECT_NEAR(v, r.best.value, 1e-9);
  EXPECT_GE(r.bound, r.best.value);  // an honest bound
  EXPECT_GE(r.gap, 0.0);
}

struct Case {
  const char* name;
  sim::PopulationOptions pop;
  double tight;  // overrides the limit's position; < 0 keeps it
};

class SearchByEnumeration : public ::testing::TestWithParam<Case> {};

TEST_P(SearchByEnumeration, FindsTheEnumeratedOptimum) {
  const Case& c = GetParam();
  (void)c.tight;
  Problem p = sim::simulated_problem(c.pop);
  const double best = enumerate_best(p);
  // With the uniform shift throughout, and with the fitted perturbation
  // from the first node on.
  for (double perturb_after : {1e9, 0.0}) {
    Limits exact;
    exact.gap_percent = 0.0;
    exact.perturb_after = perturb_after;
    SearchResult r = search(p, exact);
    if (best == -std::numeric_limits<double>::infinity()) {
      EXPECT_TRUE(r.best.members.empty());
      continue;
    }
    expect_valid(p, r);
    EXPECT_NEAR(r.best.value, best, 1e-9 * (1 + std::abs(best))) << "perturb_after " << perturb_after;
    EXPECT_EQ(r.stop, Stop::Proven);
  }
}

sim::PopulationOptions pop(int n, int nx, uint64_t seed, double tightness, int founders = 6) {
  sim::PopulationOptions o{.candidates = n, .nx = nx, .founders = founders, .seed = seed, .tightness = tightness};
  return o;
}

INSTANTIATE_TEST_SUITE_P(Simulated, SearchByEnumeration,
                         ::testing::Values(Case{"active", pop(12, 4, 1, 0.3), -1},
                                           Case{"tight", pop(12, 5, 2, 0.05), -1},
                                           Case{"inactive", pop(10, 3, 3, 5.0), -1}, Case{"all", pop(6, 6, 4, 5.0), -1},
                                           Case{"few_founders", pop(12, 6, 5, 0.5, 3), -1},
                                           Case{"nx_is_all", pop(7, 7, 6, 5.0), -1},
                                           Case{"limit_excludes_all", pop(7, 7, 7, -0.5), -1},
                                           Case{"sib_families", pop(14, 5, 8, 0.2, 3), -1},
                                           Case{"sib_families_tight", pop(14, 6, 9, 0.05, 3), -1}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The same optimum with each of the floor fixing, the class branching and the
// neighbourhood search, alone and together, as with none of them.
class StrategyByEnumeration : public ::testing::TestWithParam<Case> {};

TEST_P(StrategyByEnumeration, EveryStrategyFindsTheEnumeratedOptimum) {
  const Problem p = sim::simulated_problem(GetParam().pop);
  const double best = enumerate_best(p);
  for (int mask = 0; mask < 8; ++mask) {
    Limits exact;
    exact.gap_percent = 0.0;
    exact.strategy.floor_bound = mask & 1;
    exact.strategy.classes = mask & 2;
    exact.strategy.neighbourhood = mask & 4;
    const SearchResult r = search(p, exact);
    if (best == -std::numeric_limits<double>::infinity()) {
      EXPECT_TRUE(r.best.members.empty()) << "strategy " << mask;
      continue;
    }
    expect_valid(p, r);
    EXPECT_NEAR(r.best.value, best, 1e-9 * (1 + std::abs(best))) << "strategy " << mask;
    EXPECT_EQ(r.stop, Stop::Proven) << "strategy " << mask;
  }
}

sim::PopulationOptions tight(int n, int nx, uint64_t seed, int founders) {
  sim::PopulationOptions o{
      .candidates = n, .nx = nx, .founders = founders, .ancestors = 2 * founders, .seed = seed, .tight_factor = 1.002};
  return o;
}

INSTANTIATE_TEST_SUITE_P(Simulated, StrategyByEnumeration,
                         ::testing::Values(Case{"active", pop(12, 4, 1, 0.3), -1},
                                           Case{"sib_families", pop(14, 5, 8, 0.2, 3), -1},
                                           Case{"tight_families", tight(14, 5, 12, 3), -1},
                                           Case{"tight_many_founders", tight(14, 4, 13, 8), -1},
                                           Case{"limit_excludes_all", pop(7, 7, 7, -0.5), -1}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Three families of five full sibs (0.5 within, unrelated across) and four
// unrelated singles; the limit admits two sibs of each family, or fewer sibs
// and singles.
Problem three_families() {
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(19, 19);
  for (int f : {0, 5, 10})
    for (int i = f; i < f + 5; ++i)
      for (int j = f; j < f + 5; ++j)
        if (i != j) a(i, j) = 0.5;
  return small({10, 7, 9, 8, 6.2, 9.5, 6.5, 8.5, 7.5, 6.1, 9.7, 8.7, 7.7, 6.7, 6.3, 6, 5.5, 5, 4}, a, 6, 9.0 / 72.0);
}

TEST(Search, AClassOfFullSibsIsBranchedOnOnce) {
  // Few founders: full-sib families of up to five; a tight limit, on a
  // population whose root bound does not settle it at once.
  const Problem p = sim::simulated_problem(tight(40, 10, 7, 4));
  const Classes classes = interchangeable_classes(p);
  Limits exact;
  exact.gap_percent = 0.0;
  exact.strategy.neighbourhood = false;  // leave the work to the branching
  std::vector<std::pair<Fixing, std::vector<int>>> branchings;
  exact.strategy.on_branch = [&](const Fixing& fix, const std::vector<int>& members) {
    branchings.push_back({fix, members});
  };
  const SearchResult r = search(p, exact);
  expect_valid(p, r);
  EXPECT_EQ(r.stop, Stop::Proven);
  // Each branching takes every free member of the class at once, so no node
  // below it branches on that class again.
  int on_classes = 0;
  for (const auto& [fix, members] : branchings) {
    std::vector<int> free_of_class;
    for (int i : classes.members[static_cast<size_t>(classes.class_of[static_cast<size_t>(members.front())])])
      if (fix[static_cast<size_t>(i)] == -1) free_of_class.push_back(i);
    EXPECT_EQ(members, free_of_class);
    on_classes += members.size() > 1;
  }
  EXPECT_GT(on_classes, 0);
}

TEST(Search, TakesAClassInOrderOfValue) {
  // Exact ties aside, the chosen sibs are the most valuable of their family.
  const Problem p = three_families();
  Limits exact;
  exact.gap_percent = 0.0;
  const SearchResult r = search(p, exact);
  EXPECT_EQ(r.best.members, (std::vector<int>{0, 2, 5, 7, 10, 11}));
}

// A relaxation that overflows or underflows leaves the node unsettled: the
// search still ends with the right answer instead of failing.
TEST(Search, SurvivesARelaxationThatFails) {
  // The reader refuses elements this large; the search must hold on its own.
  struct Bad {
    const char* name;
    const char* text;
    std::vector<std::pair<int, int>> huge;  // off-diagonal elements set to 1e308
    std::vector<int> members;               // empty: no selection
  };
  const Bad cases[] = {
      {"limit_of_1e-300", "#\n2 1 1e-300 2\n1 1\n2 1\n1 1 1\n2 2 1\n", {}, {}},
      {"limit_of_1e-220", "#\n2 1 1e-220 2\n1 1\n2 1\n1 1 1\n2 2 1\n", {}, {}},
      {"element_of_1e308", "#\n2 1 0.5 2\n1 1\n2 2\n1 1 1\n2 2 1\n", {{0, 1}}, {1}},
      {"two_elements_huge", "#\n3 2 0.5 3\n1 1\n2 2\n3 3\n1 1 1\n2 2 1\n3 3 1\n", {{0, 1}, {1, 2}}, {0, 2}},
  };
  for (const Bad& c : cases) {
    Problem p = parse_problem(c.text, c.name);
    for (const auto& [i, j] : c.huge) p.a(i, j) = p.a(j, i) = 1e308;
    const SearchResult r = search(p, Limits{});
    EXPECT_EQ(r.best.members, c.members) << c.name;
    if (!c.members.empty()) {
      EXPECT_GE(r.bound, r.best.value) << c.name;
    }
  }
}

TEST(Search, InfeasibleLimitGivesNoSelection) {
  // Every relationship is at least 0 and every diagonal at least 1, so x'Ax >= NX.
  Problem p = sim::simulated_problem(pop(10, 4, 6, 0.3));
  p.c = 0.9 * p.nx / (2.0 * p.nx * p.nx);
  ASSERT_EQ(enumerate_best(p), -std::numeric_limits<double>::infinity());
  SearchResult r = search(p, Limits{});
  EXPECT_TRUE(r.best.members.empty());
}

TEST(Search, TiesAndNonNegativeDiagonalBlocks) {
  // Unrelated candidates with equal values: any three are optimal.
  Problem p = small({1, 1, 1, 1, 0}, Eigen::MatrixXd::Identity(5, 5), 3, 3.0 / 18.0);
  SearchResult r = search(p, Limits{});
  expect_valid(p, r);
  EXPECT_DOUBLE_EQ(r.best.value, 3.0);
  EXPECT_LT(r.gap, 1e-9);
}

TEST(Search, LimitThatExcludesRelatedPair) {
  // Two full sibs of high value; the limit admits only one of them.
  Eigen::MatrixXd a = Eigen::MatrixXd::Identity(4, 4);
  a(0, 1) = a(1, 0) = 0.5;
  Problem p = small({10, 9, 5, 1}, a, 2, 2.0 / 8.0 + 1e-9);
  SearchResult r = search(p, Limits{});
  expect_valid(p, r);
  EXPECT_DOUBLE_EQ(r.best.value, 15.0);
}

TEST(Search, NoSelectionUnderAZeroLimit) {
  Problem p = small({1, 2, 3}, Eigen::MatrixXd::Identity(3, 3), 2, 0.0);
  SearchResult r = search(p, Limits{});
  EXPECT_TRUE(r.best.members.empty());
}

TEST(Search, GapStaysHonestUnderANodeLimit) {
  Problem p = sim::simulated_problem(pop(150, 20, 11, 0.2, 20));
  Limits one;
  one.nodes = 1;
  one.gap_percent = 0.0;
  SearchResult r = search(p, one);
  expect_valid(p, r);
  EXPECT_LE(r.nodes, 1);
  EXPECT_NEAR(r.gap, relative_gap(r.bound, r.best.value, value_spread(p)), 1e-12);
}

TEST(RelativeGap, StaysMeaningfulForCentredValues) {
  // Bound and value near 0: the spread, not |bound|, sets the scale.
  EXPECT_DOUBLE_EQ(relative_gap(0.01, -0.01, 10.0), 0.002);
  EXPECT_DOUBLE_EQ(relative_gap(200.0, 190.0, 10.0), 0.05);
  EXPECT_EQ(relative_gap(5.0, 5.0, 0.0), 0.0);
  EXPECT_EQ(relative_gap(4.0, 5.0, 1.0), 0.0);
}

TEST(Relaxation, DualBoundHoldsForEveryPointAndEverySelection) {
  Problem p = sim::simulated_problem(pop(10, 4, 21, 0.3));
  Relaxation rel(p);
  const double best = enumerate_best(p);
  Fixing free(static_cast<size_t>(p.n()), -1);
  for (double lambda : {0.0, 0.1, 1.0, 10.0}) {
    Eigen::VectorXd x = Eigen::VectorXd::Constant(p.n(), 0.4);
    EXPECT_GE(rel.dual_bound(free, x, lambda), best);
  }
  RelaxationResult r = rel.solve(free, {});
  EXPECT_GE(r.bound, best);
  EXPECT_NEAR(r.x.sum(), p.nx, 1e-6);
}

// Best value of NX candidates within the limit that honour the fixings, over
// all combinations (fast for a few members out of some thirty).
double best_of_combinations(const Problem& p, const Fixing& fix) {
  double best = -std::numeric_limits<double>::infinity();
  std::vector<int> s;
  auto extend = [&](auto&& self, int from, double v) -> void {
    if (static_cast<int>(s.size()) == p.nx) {
      if (selection_quadratic(p, s) <= p.limit()) best = std::max(best, v);
      return;
    }
    for (int i = from; i < p.n(); ++i) {
      if (fix[static_cast<size_t>(i)] == 0) continue;
      s.push_back(i);
      self(self, i + 1, v + p.value[static_cast<size_t>(i)]);
      s.pop_back();
      if (fix[static_cast<size_t>(i)] == 1) return;  // every later selection would leave it out
    }
  };
  extend(extend, 0, 0.0);
  return best;
}

// The least-coancestry selection that greedy choice finds: within a tight limit.
Eigen::VectorXd greedy_anchor(const Problem& p) {
  std::vector<int> s;
  Eigen::VectorXd z = Eigen::VectorXd::Zero(p.n());
  while (static_cast<int>(s.size()) < p.nx) {
    int pick = -1;
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < p.n(); ++i) {
      if (z[i] != 0) continue;
      double q = p.a(i, i);
      for (int j : s) q += 2.0 * p.a(i, j);
      if (q < least) {
        least = q;
        pick = i;
      }
    }
    s.push_back(pick);
    z[pick] = 1.0;
  }
  return z;
}

// The bound blended with a selection stays above the best selection of every
// node whichever selection the anchor is (within the limit or not, honouring
// the node's fixings or not).
TEST(Relaxation, BoundBlendedWithAnAnchorHoldsAtEveryNode) {
  for (const sim::PopulationOptions& o :
       {tight(30, 3, 12, 3), tight(30, 4, 13, 8), tight(30, 4, 12, 8), pop(30, 4, 1, 0.3)}) {
    const Problem p = sim::simulated_problem(o);
    const int n = p.n();
    Relaxation rel(p, diagonal_perturbation(p.a, Eigen::VectorXd::Ones(n)));
    std::vector<Fixing> nodes(4, Fixing(static_cast<size_t>(n), -1));
    nodes[1][0] = 1;
    nodes[2][1] = 0;
    nodes[2][2] = 0;
    nodes[3][3] = 1;
    nodes[3][4] = 0;
    const double unblended = rel.solve(nodes[0], {}).bound;
    std::vector<Eigen::VectorXd> anchors{greedy_anchor(p)};
    for (int first = 0; first + p.nx <= n; first += 7) {
      anchors.push_back(Eigen::VectorXd::Zero(n));
      anchors.back().segment(first, p.nx).setOnes();
    }
    for (size_t a = 0; a < anchors.size(); ++a) {
      rel.set_anchor(anchors[a]);
      for (const Fixing& fix : nodes) {
        const double best = best_of_combinations(p, fix);
        const RelaxationResult r = rel.solve(fix, {});
        EXPECT_GE(r.bound, best - 1e-9 * (1 + std::abs(best))) << "anchor " << a;
        ASSERT_EQ(r.dual_x.size(), n);
      }
    }
    // The inner solve now ends within the limit here, so the blend has
    // nothing to lower; it never raises the bound.
    rel.set_anchor(anchors[0]);
    EXPECT_LE(rel.solve(nodes[0], {}).bound, unblended);
  }
}

// At tight limits the first working set (the most valuable candidates) is
// too closely related to meet the limit at all: the relaxation must grow it
// and end at its optimum, a point within the limit, not at a point outside
// it that the inner solve's elastic slack never left.
TEST(Relaxation, EndsWithinTheLimitAtTightLimits) {
  for (const sim::PopulationOptions& o : {tight(60, 10, 3, 3), tight(60, 6, 5, 4), tight(60, 15, 7, 8)}) {
    const Problem p = sim::simulated_problem(o);
    const int n = p.n();
    const Eigen::VectorXd d = diagonal_perturbation(p.a, Eigen::VectorXd::Ones(n));
    const Relaxation rel(p, d);
    const RelaxationResult r = rel.solve(Fixing(static_cast<size_t>(n), -1), {});
    ASSERT_EQ(r.x.size(), n);
    const double q = r.x.dot(p.a * r.x) - r.x.dot(d.cwiseProduct(r.x)) + d.dot(r.x);
    EXPECT_LE(q, p.limit() * (1 + 1e-6));
    EXPECT_NEAR(r.x.sum(), p.nx, 1e-6);
    double value = 0;
    for (int i = 0; i < n; ++i) value += p.value[static_cast<size_t>(i)] * r.x[i];
    // The point's value and the proven bound meet: the solve converged.
    EXPECT_NEAR(r.bound, value, 1e-4 * (1 + std::abs(value)));
  }
}

}  // namespace
}  // namespace quorv
