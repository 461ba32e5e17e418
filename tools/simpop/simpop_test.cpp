/*
 * Checks simpop's contract: determinism for a given seed, pedigree shape over a range of sizes,
 * the two file layouts, minima against maxima, breeding groups and refused counts.
 */
#include "simpop/simpop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace {

simpop::Options options(int32_t records, int32_t candidates, uint64_t seed) {
  simpop::Options o;
  o.records = records;
  o.candidates = candidates;
  o.seed = seed;
  return o;
}

// Compares the written files, so the values and the formatting must both repeat for seed 7, and
// seed 8 must differ somewhere.
TEST(Simpop, SameSeedSamePopulationOtherSeedOther) {
  std::ostringstream a, b, c;
  const auto o = options(500, 40, 7);
  simpop::write_data_file(simpop::simulate(o), a, o);
  simpop::write_data_file(simpop::simulate(o), b, o);
  auto o2 = o;
  o2.seed = 8;
  simpop::write_data_file(simpop::simulate(o2), c, o2);
  EXPECT_EQ(a.str(), b.str());
  EXPECT_NE(a.str(), c.str());
}

struct Shape {
  int32_t records, candidates;
  uint64_t seed;
};

class SimpopShape : public ::testing::TestWithParam<Shape> {};

// The pedigree a caller can rely on: ids 1..N, parents before progeny, the
// last K records the only candidates, maxima within 1..max_copies.
TEST_P(SimpopShape, PedigreeAndCandidatesAreWellFormed) {
  const Shape s = GetParam();
  const auto o = options(s.records, s.candidates, s.seed);
  const simpop::Population p = simpop::simulate(o);
  // ASSERT rather than EXPECT, because the loop below indexes all s.records rows.
  ASSERT_EQ(static_cast<int32_t>(p.records.size()), s.records);
  int selfs = 0, one_parent = 0, with_parents = 0;
  std::set<std::pair<int32_t, int32_t>> families;
  for (int32_t i = 1; i <= s.records; ++i) {
    const auto& r = p.records[static_cast<size_t>(i - 1)];
    const int32_t m = p.mother_number[static_cast<size_t>(i - 1)];
    const int32_t f = p.father_number[static_cast<size_t>(i - 1)];
    EXPECT_EQ(r.id, std::to_string(i));
    EXPECT_EQ(r.mother, std::to_string(m));
    EXPECT_EQ(r.father, std::to_string(f));
    // A parent number below the record's own number means every parent comes before its progeny.
    EXPECT_TRUE(m >= 0 && m < i) << "record " << i << " mother " << m;
    EXPECT_TRUE(f >= 0 && f < i) << "record " << i << " father " << f;
    const bool candidate = i > s.records - s.candidates;
    if (candidate) {
      EXPECT_GE(r.maximum, 1.0f);
      // The upper bound 3 is the default max_copies.
      EXPECT_LE(r.maximum, 3.0f);
    } else {
      EXPECT_EQ(r.maximum, 0.0f);
    }
    if (m && f) {
      ++with_parents;
      families.insert({m, f});
      if (m == f) ++selfs;
    }
    // Counts records with exactly one parent unknown.
    if ((m == 0) != (f == 0)) ++one_parent;
  }
  // Only large populations are held to these statistical checks, since a small one can lack selfs
  // or one-parent records.
  if (s.records >= 1000) {
    // A breeding population, not a list of founders: families of several
    // full sibs, some selfs and some one-parent records.
    EXPECT_GT(with_parents, s.records / 2);
    // Fewer distinct parent pairs than records with both parents means at least one family has
    // several full sibs.
    EXPECT_LT(static_cast<int>(families.size()), with_parents);
    EXPECT_GT(selfs, 0);
    EXPECT_GT(one_parent, 0);
  }
}

// Covers an empty population, populations of candidates only (1 of 1 and 5 of 5, bred as
// founders), 3 records with 1 candidate bred from 2 founders, and 20000 records with no
// candidates.
INSTANTIATE_TEST_SUITE_P(Sizes, SimpopShape,
                         ::testing::Values(Shape{0, 0, 1}, Shape{1, 1, 1}, Shape{5, 5, 2}, Shape{3, 1, 3},
                                           Shape{200, 20, 4}, Shape{5000, 100, 5}, Shape{20000, 0, 6}));

TEST(Simpop, DataFileLayouts) {
  auto o = options(3, 1, 11);
  // With 2 founders out of 3 records, record 1 has unknown parents, so its line starts "1 0 0 ".
  o.founders = 2;
  const simpop::Population p = simpop::simulate(o);
  std::ostringstream plain;
  simpop::write_data_file(p, plain, o);
  std::istringstream lines(plain.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Individual Mother Father Value Maximum");
  std::getline(lines, line);
  // rfind at position 0 is a prefix test.
  EXPECT_EQ(line.rfind("1 0 0 ", 0), 0u) << line;

  o.csv = true;
  o.minimum = true;
  std::ostringstream csv;
  simpop::write_data_file(p, csv, o);
  std::istringstream clines(csv.str());
  std::getline(clines, line);
  EXPECT_EQ(line, "Individual,Mother,Father,Value,Maximum,Minimum");
  int rows = 0;
  while (std::getline(clines, line)) {
    ++rows;
    // Six columns give five commas. The Minimum column is written as 0.000 because p was simulated
    // without minima.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 5) << line;
  }
  EXPECT_EQ(rows, 3);
}

// 300 candidates, about a tenth of them drawn with minimum 1 against a maximum of at least 1. The
// other records have both values 0.
TEST(Simpop, MinimaNeverAboveMaxima) {
  auto o = options(400, 300, 12);
  o.minimum = true;
  int with_minimum = 0;
  for (const auto& r : simpop::simulate(o).records) {
    EXPECT_LE(r.minimum, r.maximum);
    with_minimum += r.minimum > 0;
  }
  EXPECT_GT(with_minimum, 0);
}

// Breeding groups cross only within themselves, so a deep pedigree keeps
// each record's ancestry to its own group.
TEST(Simpop, BreedingGroupsStayApart) {
  // 5700 ancestors bred 300 a generation in 7 groups, deep enough for the groups to be told apart.
  auto o = options(6000, 300, 13);
  o.lines = 7;
  o.generation = 300;
  const simpop::Population p = simpop::simulate(o);
  std::set<int32_t> groups;
  for (size_t i = 0; i < p.records.size(); ++i) {
    groups.insert(p.line[i]);
    // Each known parent must belong to the record's own group.
    for (const int32_t parent : {p.mother_number[i], p.father_number[i]}) {
      if (parent) {
        EXPECT_EQ(p.line[static_cast<size_t>(parent - 1)], p.line[i]) << "record " << i + 1;
      }
    }
  }
  // All 7 groups are present in the population.
  EXPECT_EQ(groups.size(), 7u);
}

TEST(Simpop, RefusesImpossibleCounts) {
  // More candidates than records, then a negative record count.
  EXPECT_THROW(simpop::simulate(options(5, 6, 1)), std::invalid_argument);
  EXPECT_THROW(simpop::simulate(options(-1, 0, 1)), std::invalid_argument);
  auto o = options(10, 2, 1);
  o.lines = 0;
  EXPECT_THROW(simpop::simulate(o), std::invalid_argument);
}

}  // namespace
