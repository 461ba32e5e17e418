#include <gtest/gtest.h>

#include "storage/allocatable_storage.h"

namespace storage {
namespace {

TEST(Storage, CapacityFollowsCensusSize) {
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
  grow_pedigree(MAXN + 100);
  EXPECT_EQ(MAXN, 168);
  EXPECT_EQ(MALE(3), 2);
  EXPECT_EQ(FX(3), 1.25);
  EXPECT_EQ(FX(168), 0.0);
  release_all();
}

}  // namespace
}  // namespace storage
