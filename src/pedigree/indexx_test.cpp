/*
 * Tests the index sort through the shared ARR and INDX storage. The fixture fills both arrays one
 * slot longer than the key count and puts -7 in every INDX slot. It then calls INDEXX and checks
 * that the extra slot still holds -7 before returning the first n indices. Cases cover counts of
 * zero or less, equal keys on both sides of the insertion threshold, random keys checked as an
 * ascending permutation, long sorted, reversed and constant inputs, NaN keys, and the stop on a
 * stack that is too small. TearDown releases all storage, so each test allocates afresh.
 */
#include "pedigree/indexx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "pedigree/indexx_stack.h"
#include "platform/console.h"
#include "storage/allocatable_storage.h"
#include "support/captured_console.h"

namespace {

class Indexx : public ::testing::Test {
 protected:
  void TearDown() override { storage::release_all(); }

  // Sorts `keys` in arrays one larger than needed, so a write past N shows.
  static std::vector<int32_t> sort(const std::vector<float>& keys) {
    return sort(keys, static_cast<int32_t>(keys.size()));
  }
  // `n` is passed apart from the key count, so counts of zero or less can be tried on filled
  // arrays; position size holds key -1.0 and index -7.
  static std::vector<int32_t> sort(const std::vector<float>& keys, int32_t n) {
    const auto size = static_cast<int32_t>(keys.size()) + 1;
    storage::ARR.allocate(1, size);
    storage::INDX.allocate(1, size);
    for (int32_t i = 1; i <= size; ++i) {
      storage::ARR(i) = i < size ? keys[static_cast<size_t>(i - 1)] : -1.0f;
      storage::INDX(i) = -7;
    }
    pedigree::INDEXX(n);
    EXPECT_EQ(storage::INDX(size), -7) << "wrote past N";
    std::vector<int32_t> out;
    for (int32_t i = 1; i < size; ++i) out.push_back(storage::INDX(i));
    return out;
  }
};

using Order = std::vector<int32_t>;

// With n of 0 or -4 INDEXX returns before writing INDX, so both slots keep the fill value -7.
TEST_F(Indexx, NothingOrNegativeLeavesIndxAlone) {
  EXPECT_EQ(sort({3.0f, 1.0f}, 0), (Order{-7, -7}));
  EXPECT_EQ(sort({3.0f, 1.0f}, -4), (Order{-7, -7}));
}

struct TieCase {
  int32_t n;
  Order expected;
};

class IndexxTies : public Indexx, public ::testing::WithParamInterface<TieCase> {};

// Equal keys come out in the partition sort's own order: straight insertion
// keeps index order up to 7 keys; from 8 on the partition's exchanges show.
TEST_P(IndexxTies, EqualKeys) {
  // Every key is 0.25, so every comparison ties, and the expected order is whatever the insertion
  // and partition steps leave.
  EXPECT_EQ(sort(std::vector<float>(static_cast<size_t>(GetParam().n), 0.25f)), GetParam().expected);
}

// Counts 1, 3 and 7 give hi - lo below 7 and go straight to insertion, so they come back in index
// order; 8 and 9 take one partition step first.
INSTANTIATE_TEST_SUITE_P(Counts, IndexxTies,
                         ::testing::Values(TieCase{1, {1}}, TieCase{3, {1, 2, 3}}, TieCase{7, {1, 2, 3, 4, 5, 6, 7}},
                                           TieCase{8, {1, 6, 7, 4, 5, 2, 3, 8}},
                                           TieCase{9, {1, 6, 8, 7, 5, 2, 4, 3, 9}}));

// All five keys form one insertion segment, and its <= test stops a moved key right after an equal
// one, giving 2 before 5 and 1 before 3.
TEST_F(Indexx, SmallMixedKeys) {
  // Ties among distinct keys within one insertion segment keep index order.
  EXPECT_EQ(sort({0.5f, -1.0f, 0.5f, 2.0f, -1.0f}), (Order{2, 5, 1, 3, 4}));
}

// One random run: the seed, the number of keys and how many distinct values they are drawn from.
struct RandomCase {
  uint32_t seed;
  int32_t n;
  int distinct;  // 0: continuous keys; else keys drawn from this many values
};

class IndexxRandom : public Indexx, public ::testing::WithParamInterface<RandomCase> {};

// The result must hold each index 1..n exactly once (its sorted copy equals 1..n), and the keys it
// points to must never decrease.
TEST_P(IndexxRandom, GivesAnAscendingPermutation) {
  const RandomCase c = GetParam();
  std::mt19937 rng(c.seed);
  std::vector<float> keys(static_cast<size_t>(c.n));
  for (auto& k : keys)
    k = c.distinct ? static_cast<float>(std::uniform_int_distribution<int>(1, c.distinct)(rng))
                   : std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
  const Order order = sort(keys);
  Order seen = order;
  std::sort(seen.begin(), seen.end());
  Order identity(static_cast<size_t>(c.n));
  std::iota(identity.begin(), identity.end(), 1);
  ASSERT_EQ(seen, identity);
  for (size_t i = 1; i < order.size(); ++i)
    ASSERT_LE(keys[static_cast<size_t>(order[i - 1] - 1)], keys[static_cast<size_t>(order[i] - 1)]) << i;
}

// Sizes run from 2, below the insertion threshold, up to 20000; the runs drawn from 3 and 10
// values put many equal keys through the partitions.
INSTANTIATE_TEST_SUITE_P(Keys, IndexxRandom,
                         ::testing::Values(RandomCase{1, 2, 0}, RandomCase{2, 8, 0}, RandomCase{3, 100, 0},
                                           RandomCase{4, 1000, 3}, RandomCase{5, 20000, 0}, RandomCase{6, 20000, 10}));

// Ascending, descending and constant inputs of 200000 keys must finish without exhausting INDEXX's
// 50-entry stack; the first index is 1 for rising keys and n for falling ones.
TEST_F(Indexx, SortedReversedAndConstantLongInputsFinish) {
  const size_t n = 200000;
  std::vector<float> up(n), down(n), same(n, 1.0f);
  for (size_t i = 0; i < n; ++i) {
    up[i] = static_cast<float>(i);
    down[i] = static_cast<float>(n - i);
  }
  EXPECT_EQ(sort(up)[0], 1);
  EXPECT_EQ(sort(down)[0], static_cast<int32_t>(n));
  EXPECT_EQ(sort(same).size(), n);
}

// A comparison with NaN is always false, so the order is left unchecked; only the result being a
// permutation of 1..n is tested, with about one key in four NaN.
TEST_F(Indexx, NanKeysStillEndWithAPermutation) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::mt19937 rng(9);
  for (const int32_t n : {5, 8, 50, 3000}) {
    std::vector<float> keys(static_cast<size_t>(n));
    for (auto& k : keys)
      k = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? nan : std::uniform_real_distribution<float>()(rng);
    Order order = sort(keys);
    std::sort(order.begin(), order.end());
    Order identity(static_cast<size_t>(n));
    std::iota(identity.begin(), identity.end(), 1);
    EXPECT_EQ(order, identity) << n;
  }
}

// A stack of 2 holds a single pending segment, and the test expects sorting 1000 scrambled keys to
// need more, so the stop is reached.
TEST_F(Indexx, ExhaustedStackWritesItsLineWaitsAndStops) {
  // The one input line is what wait_and_stop reads before it throws ProgramStop.
  testing_support::CapturedConsole console("\n");
  const int32_t n = 1000;
  storage::ARR.allocate(1, n);
  storage::INDX.allocate(1, n);
  for (int32_t i = 1; i <= n; ++i) storage::ARR(i) = static_cast<float>((i * 7919) % n);
  EXPECT_THROW(pedigree::indexx_with_stack(n, 2), platform::ProgramStop);
  // The screen must begin with the stop message, its leading blank included.
  EXPECT_EQ(console.screen().rfind(" NSTACK too small in indexx\n", 0), 0u) << console.screen();
}

}  // namespace
