// Test fixture for the pedigree procedures: fresh shared storage for a small
// hand-written pedigree or a simulated one.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "simpop/simpop.h"
#include "storage/allocatable_storage.h"

namespace pedigree_testing {

// (mother, father) record numbers of records 1..n, 0 unknown.
using Parents = std::vector<std::pair<int32_t, int32_t>>;

class PedigreeTest : public ::testing::Test {
 protected:
  void TearDown() override { storage::release_all(); }

  // Storage set up for the records of `parents` with census size `nx`.
  static void load(const Parents& parents, int32_t nx = 10) {
    storage::release_all();
    const auto n = static_cast<int32_t>(parents.size());
    storage::storage_setup(n, nx);
    for (int32_t i = 1; i <= n; ++i) {
      storage::FEMALE(i) = parents[static_cast<size_t>(i - 1)].first;
      storage::MALE(i) = parents[static_cast<size_t>(i - 1)].second;
    }
  }

  static Parents simulated(int32_t records, int32_t candidates, uint64_t seed) {
    simpop::Options o;
    o.records = records;
    o.candidates = candidates;
    o.seed = seed;
    const simpop::Population p = simpop::simulate(o);
    Parents out;
    for (size_t i = 0; i < p.records.size(); ++i) out.emplace_back(p.mother_number[i], p.father_number[i]);
    return out;
  }
};

}  // namespace pedigree_testing
