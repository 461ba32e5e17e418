// Simulated breeding populations for the tests and benchmarks of Quorv.exe.
//
// Contract: simulate_population() builds a pedigree of unrelated founders and
// generations of random matings with breeding values (parent mean plus
// Mendelian sampling), the tabular relationship matrix over all records, and
// takes the last generation's first `candidates` records as candidates.
// problem_text() writes the problem file in the layout the selection program
// uses (12-character integers, 15-character values, 24-character doubles).
#pragma once
#include <cstdint>
#include <string>

#include "quorv/problem.h"

namespace quorv {

struct PopulationOptions {
  int candidates = 100;
  int nx = 10;
  int founders = 40;
  int generations = 3;
  uint64_t seed = 1;
  // C = low + tightness * (top - low), between a greedy low-coancestry group
  // and the top-NX group by value, so that the limit is active.
  double tightness = 0.35;
};

Problem simulate_population(const PopulationOptions& o);
// The problem file for p; non-candidate records (the ancestors) appear in the
// matrix lines only.
std::string problem_text(const Problem& p, const Eigen::MatrixXd& full_a);
// The full matrix of the last simulate_population() call's pedigree is kept
// beside it for problem_text: simulate_full() returns both.
struct Population {
  Problem problem;
  Eigen::MatrixXd full_a;  // over all NT records
};
Population simulate_full(const PopulationOptions& o);

}  // namespace quorv
