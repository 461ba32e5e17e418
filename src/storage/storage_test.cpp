/*
 * Checks the shared storage through its public calls: the capacity from census numbers, the set-up
 * that sizes the arrays, range-checked access, growth that keeps contents, and the refusal of
 * allocations beyond reach. Tests start and end with release_all, so no sizes carry over from one
 * test to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "storage/allocatable_storage.h"

namespace storage {
namespace {

TEST(Storage, CapacityFollowsCensusSize) {
  // The pair (7, 0) gives 7 more than (0, 0), and a second argument this large must be refused
  // with a TextError.
  EXPECT_EQ(pedigree_capacity(100, 20), 575);
  EXPECT_EQ(pedigree_capacity(0, 0), 65);
  EXPECT_EQ(pedigree_capacity(7, 0), 72);
  EXPECT_THROW(pedigree_capacity(10, 100000), textio::TextError);
}

TEST(Storage, SetUpSizesArraysAndClearsFx) {
  release_all();
  storage_setup(100, 20);
  EXPECT_EQ(MAXN, 575);
  EXPECT_EQ(INDID.hi(), 100);
  EXPECT_EQ(FEMALE.hi(), 575);
  EXPECT_EQ(FX.lo(), 0);
  EXPECT_EQ(FX.hi(), 575);
  // FX starts at 0, not 1, and every element up to MAXN must begin as 0.0.
  for (int i = 0; i <= 575; ++i) ASSERT_EQ(FX(i), 0.0);
  EXPECT_FALSE(A.allocated());
  EXPECT_FALSE(OBS.allocated());
  release_all();
}

TEST(Storage, EmptyPedigreeIsValid) {
  release_all();
  storage_setup(0, 0);
  EXPECT_EQ(INDID.hi(), 0);
  EXPECT_EQ(FEMALE.hi(), 65);
  EXPECT_THROW(INDID(1), textio::TextError);
  release_all();
}

TEST(Storage, AccessOutsideRangeIsRefused) {
  release_all();
  storage_setup(5, 1);
  EXPECT_THROW(FREQ(0), textio::TextError);
  EXPECT_THROW(FREQ(6), textio::TextError);
  EXPECT_NO_THROW(FX(0));
  EXPECT_THROW(FX(-1), textio::TextError);
  A.allocate(5);
  EXPECT_THROW(A(6, 1), textio::TextError);
  A(5, 5) = 1.5;
  EXPECT_EQ(A(5, 5), 1.5);
  release_all();
}

TEST(Storage, GrowingThePedigreeKeepsRows) {
  release_all();
  storage_setup(3, 0);
  MALE(3) = 2;
  FX(3) = 1.25;
  // Set-up (3, 0) gives a MAXN of 68, so this call asks for 168; old values stay and new elements
  // are 0.
  grow_pedigree(MAXN + 100);
  EXPECT_EQ(MAXN, 168);
  EXPECT_EQ(MALE(3), 2);
  EXPECT_EQ(FX(3), 1.25);
  EXPECT_EQ(FX(168), 0.0);
  release_all();
}

// An allocation that cannot be had ends the program with a message naming
// the array, its elements and their bytes, before anything is allocated: the
// counts here are beyond any machine's memory, or beyond 64 bits of bytes.
TEST(Storage, AllocationBeyondReachNamesTheArrayAndItsSize) {
  struct Case {
    const char* name;
    std::function<void()> allocate;
    std::string message;
  };
  // 2^25 squared is 2^50 elements, 2^53 bytes, or 9007199.3 GB of 10^9 bytes. 2147483647 squared
  // fits in 64 bits but eight times it does not. 2^40 texts of 32 bytes are 2^45 bytes, or 35184.4
  // GB.
  const Case cases[] = {
      {"matrix beyond memory", [] { A.allocate(1 << 25); },
       "insufficient memory to allocate array A: 1125899906842624 elements of 8 bytes, 9007199.3 GB"},
      {"matrix beyond 64 bits", [] { A.allocate(std::numeric_limits<int32_t>::max()); },
       "array size calculation overflows: array A of 4611686014132420609 elements of 8 bytes"},
      {"work array beyond memory", [] { fresh_elements<std::string>("IDS", int64_t{1} << 40); },
       "insufficient memory to allocate array IDS: 1099511627776 elements of 32 bytes, 35184.4 GB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    release_all();
    try {
      c.allocate();
      ADD_FAILURE() << "allocated";
    } catch (const textio::TextError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // A refused allocation must leave the matrix unallocated.
    EXPECT_FALSE(A.allocated());
  }
  EXPECT_TRUE(within_reach(uint64_t{1} << 20));
  EXPECT_FALSE(within_reach(uint64_t{1} << 60));
}

}  // namespace
}  // namespace storage
