// Selection problems on simulated populations, for the tests and benchmarks
// of Quorv.exe (not part of the program).
//
// Contract: simulated_problem() breeds a population with simpop, builds the
// relationship matrix over all records by the tabular method and keeps the
// last generation as candidates, each with its value in units of the
// founders' standard deviation around 0 (single precision). The
// limit is placed by `tightness` between the least coancestry that a greedy
// search with exchanges finds (0) and that of the best group by value (1);
// a negative `tight_factor` is ignored, otherwise the limit is that least
// coancestry times the factor. problem_text() writes the problem file as the
// selection program lays it out (12-character integers, 15-character values,
// 24-character doubles; values with the nine digits that carry a float whole).
#pragma once
#include <Eigen/Dense>
#include <cstdint>
#include <string>
#include <vector>

#include "quorv/fixing.h"
#include "quorv/problem.h"

namespace quorv::sim {

struct PopulationOptions {
  int candidates = 100;
  int nx = 10;
  int founders = 0;   // 0: a tenth of the candidates, at least 3
  int ancestors = 0;  // records before the candidates; 0: twice the candidates
  uint64_t seed = 1;
  double tightness = 0.35;
  double tight_factor = -1;  // > 0: limit = factor x the least coancestry found
};

struct Population {
  Problem problem;
  Eigen::MatrixXd full_a;  // over all NT records
};

Population simulated_population(const PopulationOptions& o);
Problem simulated_problem(const PopulationOptions& o);
// x'Ax of the lowest-coancestry NX found by greedy choice and 1-for-1 exchanges.
double least_coancestry_found(const Problem& p);
std::string problem_text(const Problem& p, const Eigen::MatrixXd& full_a);
// The best value of NX candidates within the limit under the fixings, by
// enumeration of every selection (small problems only); -infinity: none.
double enumerated_best(const Problem& p, const Fixing& fix);

}  // namespace quorv::sim
