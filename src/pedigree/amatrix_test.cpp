/*
 * Tests AMATRIX on pedigrees worked by hand, on an A larger or smaller than the records or with no
 * records, on parent numbers outside 0..n, and on simulated pedigrees against literal, a direct
 * replay of the tabular method's reads and writes.
 */
#include "pedigree/amatrix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pedigree_fixture.h"
#include "textio/text_error.h"

namespace {

using pedigree_testing::Parents;

class Amatrix : public pedigree_testing::PedigreeTest {
 protected:
  // A as computed for `parents`, in an A of `size` rows (at least n) filled with rubbish first.
  static std::vector<double> run(const Parents& parents, int32_t size = -1) {
    load(parents);
    const auto n = static_cast<int32_t>(parents.size());
    if (size < 0) size = n;
    storage::A.allocate(size);
    // Filling with 9.0 first exposes any entry AMATRIX leaves unwritten, including rows and
    // columns past n when size exceeds n; the copy is taken row by row.
    for (int32_t i = 1; i <= size; ++i)
      for (int32_t j = 1; j <= size; ++j) storage::A(i, j) = 9.0;
    pedigree::AMATRIX(n);
    std::vector<double> out;
    for (int32_t i = 1; i <= size; ++i)
      for (int32_t j = 1; j <= size; ++j) out.push_back(storage::A(i, j));
    return out;
  }
};

TEST_F(Amatrix, SixRecordPedigree) {
  // Records 3 and 4 are full sibs, 5 is their offspring and 6 is selfed from 3: A(5,5) = 1 + 0.5
  // A(3,4) = 1.25, A(6,6) = 1 + 0.5 A(3,3) = 1.5, A(3,5) = 0.5 (A(3,3) + A(3,4)) = 0.75 and A(3,6)
  // = 0.5 (1 + 1) = 1.
  run({{0, 0}, {0, 0}, {1, 2}, {1, 2}, {3, 4}, {3, 3}});
  auto A = [](int i, int j) { return storage::A(i, j); };
  EXPECT_EQ(A(1, 2), 0.0);
  for (auto [i, j] : {std::pair{1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {1, 5}, {2, 5}, {1, 6}, {2, 6}, {4, 6}})
    EXPECT_EQ(A(i, j), 0.5) << i << "," << j;
  EXPECT_EQ(A(3, 3), 1.0);
  EXPECT_EQ(A(4, 4), 1.0);
  EXPECT_EQ(A(5, 5), 1.25);
  EXPECT_EQ(A(3, 5), 0.75);
  EXPECT_EQ(A(4, 5), 0.75);
  EXPECT_EQ(A(6, 6), 1.5);
  EXPECT_EQ(A(3, 6), 1.0);
  EXPECT_EQ(A(5, 6), 0.75);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(A(i, j), A(j, i)) << i << "," << j;
}

TEST_F(Amatrix, NothingToCoverClearsTheWholeMatrix) {
  load({});
  storage::A.allocate(3);
  // An entry planted outside every record must still be cleared when n is 0.
  storage::A(2, 3) = 4.0;
  pedigree::AMATRIX(0);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(storage::A(i, j), 0.0);
}

TEST_F(Amatrix, RowsBeyondNAreZero) {
  const auto a = run({{0, 0}, {1, 0}, {1, 2}}, 5);
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = 0; j < 5; ++j) {
      if (i >= 3 || j >= 3) {
        EXPECT_EQ(a[i * 5 + j], 0.0) << i << "," << j;
      }
    }
  // Record 2 has 1 as its only parent, so A(1,2) = 0.5, and record 3 from parents 1 and 2 gets 1 +
  // 0.5 x 0.5 = 1.25.
  EXPECT_EQ(a[2 * 5 + 2], 1.25);
}

TEST_F(Amatrix, FoundersGiveTheIdentity) {
  const auto a = run(Parents(4, {0, 0}));
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(a[i * 4 + j], i == j ? 1.0 : 0.0);
}

TEST_F(Amatrix, OneKnownParent) {
  // Record 3's mother is the selfed record 2 (A(2,2) = 1.5), its father unknown.
  run({{0, 0}, {1, 1}, {2, 0}});
  EXPECT_EQ(storage::A(3, 3), 1.0);
  EXPECT_EQ(storage::A(3, 2), 0.75);
  EXPECT_EQ(storage::A(2, 3), 0.75);
}

TEST_F(Amatrix, ParentNumberedAboveItsProgenyCountsAsUnknown) {
  // Record 1's loop has no column below 1, and a single parent adds no diagonal term, so the
  // result is the identity, as if the parent were unknown.
  const auto a = run({{0, 2}, {0, 0}});
  EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(Amatrix, ParentOutsideTheRecordsIsRefusedWithTheRecord) {
  for (const int32_t bad : {4, -1}) {
    load({{0, 0}, {0, 0}, {1, bad}});
    // Five rows pass the size check, so the parent check is what throws.
    storage::A.allocate(5);
    try {
      pedigree::AMATRIX(3);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const textio::TextError& e) {
      EXPECT_NE(std::string(e.what()).find("record 3 has parent number " + std::to_string(bad)), std::string::npos)
          << e.what();
    }
  }
}

TEST_F(Amatrix, MatrixSmallerThanTheRecordsIsAFault) {
  load({{0, 0}, {0, 0}, {1, 2}});
  storage::A.allocate(2);
  EXPECT_THROW(pedigree::AMATRIX(3), textio::TextError);
}

// The tabular method's order of reads and writes, literally, for any parent numbers in 0..n.
std::vector<double> literal(const Parents& p) {
  const auto n = static_cast<int64_t>(p.size());
  std::vector<double> a(static_cast<size_t>(n * n), 0.0);
  auto at = [&](int64_t i, int64_t j) -> double& { return a[static_cast<size_t>((i - 1) * n + (j - 1))]; };
  for (int64_t i = 1; i <= n; ++i) {
    const int64_t d = p[static_cast<size_t>(i - 1)].first, s = p[static_cast<size_t>(i - 1)].second;
    for (int64_t j = 1; j <= i; ++j) {
      // All three parent values are read at every column, and a parent's row is read whether or
      // not it has been written yet.
      const double ft = s ? at(s, j) : 0.0, mt = d ? at(d, j) : 0.0, pt = (s && d) ? at(s, d) : 0.0;
      if (j < i) {
        at(i, j) = 0.5 * (ft + mt);
        at(j, i) = at(i, j);
      } else {
        at(i, i) = 1.0 + 0.5 * pt;
      }
    }
  }
  return a;
}

class AmatrixRandom : public Amatrix, public ::testing::WithParamInterface<uint64_t> {};

// Simulated pedigrees, then the same with some parents renumbered anywhere in
// 0..n (as a quick-checked file may have them): the result is the literal one's,
// entry for entry, and exchanging mother and father changes nothing.
TEST_P(AmatrixRandom, MatchesTheTabularOrderAndIgnoresParentRoles) {
  Parents p = simulated(300, 30, GetParam());
  EXPECT_EQ(run(p), literal(p));
  Parents swapped = p;
  // The tabular step is symmetric in the two parents, so swapping the columns must give the same
  // matrix.
  for (auto& [d, s] : swapped) std::swap(d, s);
  EXPECT_EQ(run(swapped), run(p));

  std::mt19937 rng(static_cast<uint32_t>(GetParam()));
  const auto n = static_cast<int32_t>(p.size());
  // Forty random rewrites may name a parent above its progeny, or the record itself, while staying
  // inside the range AMATRIX accepts; exact equality then shows it reads unwritten or half-written
  // rows just as literal does.
  for (int k = 0; k < 40; ++k) {
    auto& rec = p[static_cast<size_t>(std::uniform_int_distribution<int32_t>(0, n - 1)(rng))];
    (k % 2 ? rec.first : rec.second) = std::uniform_int_distribution<int32_t>(0, n)(rng);
  }
  EXPECT_EQ(run(p), literal(p));
}

INSTANTIATE_TEST_SUITE_P(Seeds, AmatrixRandom, ::testing::Values(1u, 2u, 3u, 17u));

}  // namespace
