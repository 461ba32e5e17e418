// Rounding the proportions to copies: the first rounding, the zero threshold,
// Method 1 and Method 2, and the guard for shares that do not add up to NX.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/stages.h"

namespace {

using testing_support::CapturedConsole;

class Rounding : public ::testing::Test {
 protected:
  Rounding() : run_(con_.console()) {}
  ~Rounding() override { storage::release_all(); }

  // Rounds `shares` (proportions of the group) for census size nx with `method`.
  std::vector<int16_t> round(const std::vector<float>& shares, int32_t nx, int16_t method) {
    storage::release_all();
    const auto z = static_cast<int32_t>(shares.size());
    storage::PROPORTION.allocate(1, z);
    storage::FREQ.allocate(1, z);
    for (int32_t i = 1; i <= z; ++i) storage::PROPORTION(i) = shares[static_cast<size_t>(i - 1)];
    run_.NT = z;
    run_.set.NX = nx;
    run_.ZN = nx;
    run_.set.ROUND = method;
    tavro::round_contributions(run_);
    std::vector<int16_t> freq;
    for (int32_t i = 1; i <= z; ++i) freq.push_back(storage::FREQ(i));
    return freq;
  }

  std::vector<float> proportions() const {
    std::vector<float> p;
    for (int32_t i = 1; i <= storage::PROPORTION.hi(); ++i) p.push_back(storage::PROPORTION(i));
    return p;
  }

  CapturedConsole con_;
  tavro::Run run_;
};

using Copies = std::vector<int16_t>;

TEST_F(Rounding, WorkedExamplesForEachMethod) {
  struct Case {
    const char* name;
    std::vector<float> shares;
    int32_t nx;
    Copies plain, method1, method2;
  };
  const Case cases[] = {
      {"one copy too many", {0.27f, 0.0f, 0.38f, 0.19f, 0.16f}, 10, {3, 0, 4, 2, 2}, {3, 0, 4, 2, 1}, {3, 0, 3, 2, 2}},
      {"one copy short", {0.245f, 0.0f, 0.33f, 0.29f, 0.135f}, 10, {2, 0, 3, 3, 1}, {3, 0, 3, 3, 1}, {2, 0, 4, 3, 1}},
      {"every fraction at 0.5 or more", {0.37f, 0.32f, 0.31f}, 5, {2, 2, 2}, {2, 2, 1}, {1, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(round(c.shares, c.nx, 0), c.plain);
    EXPECT_EQ(round(c.shares, c.nx, 1), c.method1);
    EXPECT_EQ(round(c.shares, c.nx, 2), c.method2);
    EXPECT_EQ(round(c.shares, c.nx, 3), c.plain);  // an unknown rule adjusts nothing
  }
  EXPECT_EQ(con_.screen(), "");  // shares that add up to NX need no note
}

TEST_F(Rounding, WorkArraysAreReleasedAndProportionsKeepTheirPlaces) {
  const std::vector<float> shares = {0.1f, 0.35f, 0.1f, 0.3f, 0.05f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f};
  // First rounding 1,2,1,2,0,1 is one copy too many; equal shares among the candidates.
  EXPECT_EQ(round(shares, 6, 2), (Copies{1, 1, 1, 2, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(proportions(), shares);
  EXPECT_FALSE(storage::OBS.allocated());
  EXPECT_FALSE(storage::ARR.allocated());
  EXPECT_FALSE(storage::INDX.allocated());
  EXPECT_FALSE(storage::WKSP.allocated());
  EXPECT_FALSE(storage::DECIMAL.allocated());
}

TEST_F(Rounding, FirstRoundingTruncatesHalfUpAndZeroesTinyShares) {
  // The threshold is 1.0E-5 (single precision) / NX: with NX = 10 just under 1.0E-6.
  const float threshold = static_cast<float>(static_cast<double>(1.0e-5f) / 10.0);
  const std::vector<float> shares = {0.05f, 0.04999f, -0.12f, -0.16f, 9.0e-7f, -9.0e-7f, threshold};
  EXPECT_EQ(round(shares, 10, 0), (Copies{1, 0, 0, -1, 0, 0, 0}));
  EXPECT_EQ(proportions(), (std::vector<float>{0.05f, 0.04999f, -0.12f, -0.16f, 0.0f, 0.0f, threshold}));
}

TEST_F(Rounding, SharesFarFromNXKeepTheFirstRoundingWhereNoChangeFits) {
  struct Case {
    const char* name;
    std::vector<float> shares;
    int32_t nx;
    int16_t method;
    Copies copies;
    std::string note;
  };
  const Case cases[] = {
      // Seven copies to add to three records: three can take one each.
      {"method 1 past the last record",
       {0.1f, 0.1f, 0.1f},
       10,
       1,
       {2, 2, 2},
       "    4 of 7 copy adjustments could not be made; the copies add up to 6"},
      // Every fraction below 0.5, two copies to remove: no position before the first.
      {"method 1 before the first record",
       {3.0f, 0.1f, 0.1f},
       1,
       1,
       {3, 0, 0},
       "    2 of 2 copy adjustments could not be made; the copies add up to 3"},
      // The second largest share holds no copy to give.
      {"method 2 below zero",
       {3.0f, 0.1f, 0.1f},
       1,
       2,
       {2, 0, 0},
       "    1 of 2 copy adjustments could not be made; the copies add up to 2"},
      {"method 2 past the last record",
       {0.1f, 0.1f},
       10,
       2,
       {2, 2},
       "    6 of 8 copy adjustments could not be made; the copies add up to 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedConsole fresh;
    EXPECT_EQ(round(c.shares, c.nx, c.method), c.copies);
    EXPECT_EQ(fresh.screen(), "\n*** NOTE: the SOCP shares do not add up to the census size of " +
                                  std::to_string(c.nx) + ":\n" + c.note +
                                  "\n    (those records keep their first rounding)\n");
  }
}

TEST_F(Rounding, NoteAlsoGoesToTheLog) {
  testing_support::TempDir tmp;
  tavro::open_for_writing(run_.log, tmp.file("log.txt"));
  round({0.1f, 0.1f}, 10, 2);
  run_.log.close();
  EXPECT_EQ(tmp.read("log.txt"),
            "\n*** NOTE: the SOCP shares do not add up to the census size of 10:\n"
            "    6 of 8 copy adjustments could not be made; the copies add up to 4\n"
            "    (those records keep their first rounding)\n");
}

}  // namespace
