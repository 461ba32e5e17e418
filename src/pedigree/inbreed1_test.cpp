#include "pedigree/inbreed1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pedigree/amatrix.h"
#include "pedigree_fixture.h"
#include "support/tabular_relationship.h"
#include "textio/text_error.h"

namespace {

using pedigree_testing::Parents;

class Inbreed1 : public pedigree_testing::PedigreeTest {
 protected:
  static void run(int32_t n) { pedigree::INBREED1(n, 2 * storage::MAXN); }
};

// (mother, father) and 1 + F of each record.
const Parents kPedigree = {
    {0, 0},  // 1 founder
    {0, 0},  // 2 founder
    {1, 2},  // 3 two unrelated founders
    {2, 1},  // 4 full sib of 3, parents in swapped columns
    {3, 4},  // 5 offspring of full sibs
    {1, 1},  // 6 selfed founder
    {6, 6},  // 7 selfed selfed
    {0, 5},  // 8 one parent, in the father's column
    {5, 0},  // 9 one parent, in the mother's column
    {7, 5},  // 10 cross of two lines that both go back to founder 1
};
const double kFx[] = {1.0, 1.0, 1.0, 1.0, 1.25, 1.5, 1.75, 1.0, 1.0, 1.25};

TEST_F(Inbreed1, KnownValuesAndReorderedParents) {
  load(kPedigree);
  run(10);
  for (int32_t i = 1; i <= 10; ++i) {
    EXPECT_DOUBLE_EQ(storage::FX(i), kFx[i - 1]) << "record " << i;
    const auto [d, s] = kPedigree[static_cast<size_t>(i - 1)];
    EXPECT_EQ(storage::MALE(i), std::max(d, s)) << "record " << i;
    EXPECT_EQ(storage::FEMALE(i), std::min(d, s)) << "record " << i;
  }
  EXPECT_EQ(storage::FX(0), 0.0);
}

TEST_F(Inbreed1, SecondCallChangesNothing) {
  load(kPedigree);
  run(10);
  std::vector<double> fx;
  std::vector<int32_t> male, female;
  for (int32_t i = 1; i <= 10; ++i) {
    fx.push_back(storage::FX(i));
    male.push_back(storage::MALE(i));
    female.push_back(storage::FEMALE(i));
  }
  run(10);
  for (int32_t i = 1; i <= 10; ++i) {
    EXPECT_EQ(storage::FX(i), fx[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(storage::MALE(i), male[static_cast<size_t>(i - 1)]);
    EXPECT_EQ(storage::FEMALE(i), female[static_cast<size_t>(i - 1)]);
  }
}

struct Preset {
  double on_entry;
  double expected;
};

class Inbreed1Preset : public Inbreed1, public ::testing::WithParamInterface<Preset> {};

// An entry of 1.0 or more counts as computed (and is capped at 2.0); below 1.0 is computed afresh.
TEST_P(Inbreed1Preset, EntryOnCallDecides) {
  load({{0, 0}, {1, 1}});
  storage::FX(1) = GetParam().on_entry;
  run(2);
  EXPECT_DOUBLE_EQ(storage::FX(1), GetParam().expected);
  // The selfed offspring's trace reads the value as left (capped): its own
  // variance factor 1 - FX(1)/2 plus the founder's 1.
  EXPECT_DOUBLE_EQ(storage::FX(2), 2.0 - GetParam().expected / 2.0);
}

INSTANTIATE_TEST_SUITE_P(Values, Inbreed1Preset,
                         ::testing::Values(Preset{1.3, 1.3}, Preset{2.5, 2.0}, Preset{0.5, 1.0}, Preset{1.0, 1.0},
                                           Preset{2.0, 2.0}));

TEST_F(Inbreed1, ConsecutiveFullSibTakesItsPredecessorsValueWithoutATrace) {
  // Record 3's value is preset (kept); record 4, its full sib with swapped
  // columns, copies it rather than tracing 1.0. Record 5, a full sib after a
  // record of another family, is traced.
  load({{0, 0}, {0, 0}, {1, 2}, {2, 1}, {0, 0}, {1, 2}});
  storage::FX(3) = 1.3;
  run(6);
  EXPECT_EQ(storage::FX(4), 1.3);
  EXPECT_EQ(storage::FX(6), 1.0);
}

TEST_F(Inbreed1, NoRecordsStillSetsTheUnknownParent) {
  load({{0, 0}});
  storage::FX(0) = 5.0;
  storage::FX(1) = 0.25;
  pedigree::INBREED1(0, 0);
  EXPECT_EQ(storage::FX(0), 0.0);
  EXPECT_EQ(storage::FX(1), 0.25);
}

struct Broken {
  const char* what;
  Parents parents;
  const char* message;
};

std::string test_name(const ::testing::TestParamInfo<Broken>& info) {
  std::string name = info.param.what;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

class Inbreed1Broken : public Inbreed1, public ::testing::WithParamInterface<Broken> {};

// Parents that are not 0 or below their progeny are refused with the record
// and the number, never traced (a cycle would walk the list for ever).
TEST_P(Inbreed1Broken, IsRefused) {
  load(GetParam().parents);
  try {
    run(static_cast<int32_t>(GetParam().parents.size()));
    FAIL() << "accepted";
  } catch (const textio::TextError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pedigrees, Inbreed1Broken,
    ::testing::Values(Broken{"first record with parents", {{1, 1}}, "record 1 has parent number 1"},
                      Broken{"cycle", {{0, 2}, {1, 0}}, "record 1 has parent number 2"},
                      Broken{"own parent", {{0, 0}, {2, 1}}, "record 2 has parent number 2"},
                      Broken{"parent later", {{0, 0}, {0, 0}, {1, 4}, {1, 2}}, "record 3 has parent number 4"},
                      Broken{"negative", {{0, 0}, {-1, 1}}, "record 2 has parent number -1"}),
    test_name);

TEST_F(Inbreed1, MoreRowsThanTheWorkSizeAreRefused) {
  load({{0, 0}, {0, 0}, {1, 2}});
  EXPECT_THROW(pedigree::INBREED1(3, 2), textio::TextError);
}

class Inbreed1Random : public Inbreed1, public ::testing::WithParamInterface<uint64_t> {};

// On simulated pedigrees 1 + F is the diagonal of the relationship matrix.
TEST_P(Inbreed1Random, EqualsTheDiagonalOfA) {
  const Parents p = simulated(400, 40, GetParam());
  load(p);
  const auto n = static_cast<int32_t>(p.size());
  storage::A.allocate(n);
  pedigree::AMATRIX(n);
  run(n);
  for (int32_t i = 1; i <= n; ++i) EXPECT_NEAR(storage::FX(i), storage::A(i, i), 1e-12) << "record " << i;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Inbreed1Random, ::testing::Values(1u, 5u, 9u, 23u, 101u));

// The plain-array form, as filesocp.exe uses it, on a pedigree held outside
// the shared storage: 1 + F is the tabular diagonal and MALE gets the larger parent.
TEST_F(Inbreed1, PlainArraysGiveTheDiagonalOfTheTabularMatrix) {
  const Parents p = simulated(300, 60, 7);
  const auto n = static_cast<int32_t>(p.size());
  std::vector<int32_t> mother{0}, father{0};
  for (const auto& [d, s] : p) {
    mother.push_back(d);
    father.push_back(s);
  }
  const auto a = testing_support::tabular_relationship(mother, father);
  std::vector<int32_t> male = father, female = mother;
  std::vector<double> fx(male.size(), 0.0);
  fx[0] = 3.0;
  pedigree::inbreed_rows(n, n, male.data(), female.data(), fx.data());
  EXPECT_EQ(fx[0], 0.0);
  for (int32_t i = 1; i <= n; ++i) {
    EXPECT_NEAR(fx[i], a[i][i], 1e-12) << "record " << i;
    EXPECT_EQ(male[i], std::max(mother[i], father[i])) << "record " << i;
    EXPECT_EQ(female[i], std::min(mother[i], father[i])) << "record " << i;
  }
}

}  // namespace
