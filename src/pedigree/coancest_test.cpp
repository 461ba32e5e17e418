/*
 * Tests COANCEST on small groups worked by hand, on the order of the pseudo-offspring rows it
 * appends after row n, and on simulated pedigrees against half of c'Ac from AMATRIX, including
 * cases whose selection forces the pedigree arrays to grow. Each test loads the pedigree and sets
 * FREQ before it calls COANCEST.
 */
#include "pedigree/coancest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "pedigree/amatrix.h"
#include "pedigree_fixture.h"

namespace {

using pedigree_testing::Parents;

struct Result {
  double avgc, selc, paic;
};

class Coancest : public pedigree_testing::PedigreeTest {
 protected:
  // Loads `parents` with the copies `freq` and runs COANCEST over them.
  static Result run(const Parents& parents, const std::vector<int16_t>& freq, int32_t nx = 10) {
    load(parents, nx);
    for (size_t i = 0; i < freq.size(); ++i) storage::FREQ(static_cast<int32_t>(i + 1)) = freq[i];
    // Starting at -1 shows that every output gets written.
    Result r{-1, -1, -1};
    pedigree::COANCEST(static_cast<int32_t>(parents.size()), r.avgc, r.selc, r.paic);
    return r;
  }
};

struct Case {
  const char* what;
  Parents parents;
  std::vector<int16_t> freq;
  Result expected;
};

std::string test_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

class CoancestCases : public Coancest, public ::testing::WithParamInterface<Case> {};

TEST_P(CoancestCases, GroupSelfAndPairCoancestry) {
  const Case& c = GetParam();
  const Result r = run(c.parents, c.freq);
  EXPECT_DOUBLE_EQ(r.avgc, c.expected.avgc);
  EXPECT_DOUBLE_EQ(r.selc, c.expected.selc);
  EXPECT_DOUBLE_EQ(r.paic, c.expected.paic);
  // The check is exact because PAIC is computed as AVGC - SELC.
  EXPECT_EQ(r.paic, r.avgc - r.selc);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, CoancestCases,
    ::testing::Values(Case{"nothing selected", {{0, 0}, {0, 0}, {1, 2}}, {0, 0, 0}, {0, 0, 0}},
                      Case{"one founder", {{0, 0}, {0, 0}}, {0, 2}, {0.5, 0.5, 0}},
                      Case{"one selfed record", {{0, 0}, {1, 1}}, {0, 1}, {0.75, 0.75, 0}},
                      Case{"two founders 1 to 1", {{0, 0}, {0, 0}}, {1, 1}, {0.25, 0.25, 0}},
                      Case{"two founders 3 to 1", {{0, 0}, {0, 0}}, {3, 1}, {0.3125, 0.3125, 0}},
                      Case{"full sibs", {{0, 0}, {0, 0}, {1, 2}, {2, 1}}, {0, 0, 1, 1}, {0.375, 0.25, 0.125}},
                      Case{"parent and offspring", {{0, 0}, {0, 0}, {1, 2}}, {1, 0, 1}, {0.375, 0.25, 0.125}},
                      Case{"zero and negative copies left out",
                           {{0, 0}, {0, 0}, {1, 2}, {2, 1}},
                           {-2, 0, 1, 1},
                           {0.375, 0.25, 0.125}}),
    test_name);

TEST_F(Coancest, PseudoOffspringRowsInOrder) {
  // Ten founders, rows 2, 5 and 7 selected: selves in 11..13, pairs in 14..16.
  Parents p(10, {0, 0});
  std::vector<int16_t> freq(10, 0);
  freq[1] = freq[4] = freq[6] = 1;
  load(p);
  for (int32_t i = 1; i <= 10; ++i) storage::FREQ(i) = freq[static_cast<size_t>(i - 1)];
  storage::FX(17) = 0.625;  // above the last pseudo-offspring: untouched
  double a = 0, s = 0, pc = 0;
  pedigree::COANCEST(10, a, s, pc);
  const std::pair<int32_t, int32_t> rows[] = {{2, 2}, {5, 5}, {7, 7}, {2, 5}, {2, 7}, {5, 7}};
  for (int32_t r = 11; r <= 16; ++r) {
    EXPECT_EQ(storage::FEMALE(r), rows[r - 11].first) << "row " << r;
    EXPECT_EQ(storage::MALE(r), rows[r - 11].second) << "row " << r;
    // INBREED1 inside COANCEST fills these rows: a founder selfed gives 1 + F = 1.5 and a pair of
    // unrelated founders gives 1.0. Pair rows already hold the smaller number in FEMALE, so the
    // reordering leaves them as they are.
    EXPECT_EQ(storage::FX(r), r <= 13 ? 1.5 : 1.0) << "row " << r;
  }
  EXPECT_EQ(storage::FX(17), 0.625);
  for (int32_t i = 1; i <= 10; ++i) EXPECT_EQ(storage::FX(i), 1.0);
  // Each proportion is 1/3 and only the self terms of 0.5 count, so 3 x 0.5 / 9 = 1/6; with every
  // pair term 0, AVGC and SELC add the same products, so PAIC is exactly 0.
  EXPECT_DOUBLE_EQ(a, 0.5 / 3);
  EXPECT_EQ(pc, 0.0);
}

// AVGC = c'Ac/2 with c the copies' proportions and A from AMATRIX.
double half_cac(const Parents& p, const std::vector<int16_t>& freq) {
  const auto n = static_cast<int32_t>(p.size());
  storage::A.allocate(n);
  pedigree::AMATRIX(n);  // before COANCEST reorders the parents
  double total = 0;
  // Only positive copies count, as in COANCEST.
  for (int16_t f : freq)
    if (f > 0) total += f;
  double sum = 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const int16_t fi = freq[static_cast<size_t>(i - 1)], fj = freq[static_cast<size_t>(j - 1)];
      if (fi > 0 && fj > 0) sum += fi / total * storage::A(i, j) * fj / total;
    }
  storage::A.release();
  // Coancestry is half the relationship, hence the division by 2.
  return sum / 2;
}

struct RandomCase {
  uint64_t seed;
  int32_t records, selected, nx;
};

class CoancestRandom : public Coancest, public ::testing::WithParamInterface<RandomCase> {};

// Simulated pedigrees with random copies on a random selection; with nx below
// the selection, the pedigree arrays must grow for the pseudo-offspring.
TEST_P(CoancestRandom, AgreesWithTheRelationshipMatrix) {
  const RandomCase c = GetParam();
  const Parents p = simulated(c.records, c.records / 5, c.seed);
  std::mt19937 rng(static_cast<uint32_t>(c.seed));
  std::vector<int16_t> freq(p.size(), 0);
  // Picks may repeat a record, with the later copy count replacing the earlier one, so fewer
  // distinct records than `selected` may be chosen.
  for (int k = 0; k < c.selected; ++k)
    freq[std::uniform_int_distribution<size_t>(0, p.size() - 1)(rng)] =
        static_cast<int16_t>(std::uniform_int_distribution<int>(1, 4)(rng));

  load(p, c.nx);
  for (size_t i = 0; i < freq.size(); ++i) storage::FREQ(static_cast<int32_t>(i + 1)) = freq[i];
  const double expected = half_cac(p, freq);
  Result r{};
  const auto n = static_cast<int32_t>(p.size());
  pedigree::COANCEST(n, r.avgc, r.selc, r.paic);
  EXPECT_NEAR(r.avgc, expected, 1e-12);
  EXPECT_EQ(r.selc + r.paic, r.avgc);
  // Coancestries here are never negative, so this needs at least one related pair among the
  // selected records.
  EXPECT_GT(r.paic, 0.0);
  EXPECT_GE(storage::MAXN, n);
  // AMATRIX runs on the fresh load before COANCEST reorders the parents, and the pass with nothing
  // selected must leave each record's 1 + F equal to the diagonal of A.
  load(p, c.nx);
  storage::A.allocate(n);
  pedigree::AMATRIX(n);
  pedigree::COANCEST(n, r.avgc, r.selc, r.paic);  // FREQ all 0 now: FX of the records only
  for (int32_t i = 1; i <= n; ++i) ASSERT_NEAR(storage::FX(i), storage::A(i, i), 1e-12) << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CoancestRandom,
                         ::testing::Values(RandomCase{1, 300, 20, 10}, RandomCase{2, 300, 40, 5},
                                           RandomCase{3, 500, 60, 0}, RandomCase{4, 200, 15, 3}));

}  // namespace
