// The selection problem as a conic program. Candidates (MAX > 0) get shares
// x_i of the census NX within [MIN, MAX] adding up to NX; the objective is
// the least -sum EBV_i x_i / NX (the negated average genetic value). The
// group coancestry c'Ac/2 <= C, c = x / NX, is one second-order cone through
// the factor A = T D T': with g = NX T'c (the genetic contributions in share
// units, one per candidate or ancestor), g - P'g = x and sum D_i g_i^2 <= 2 C NX^2.
// Records that are neither candidates nor ancestors of one are left out.
#pragma once
#include <string>
#include <vector>

#include "cone/problem.h"
#include "filesocp/cone_file.h"

namespace filesocp {

struct Formulation {
  cone::Problem problem;
  std::vector<int> candidates;  // record number of each share variable, in order
  int contributors = 0;         // records with a contribution variable g
  bool limit_binds = true;      // false: C is at or above half the candidates' largest 1 + F
};

// Empty when the bounds admit a solution on their face; otherwise why not.
std::string obvious_infeasibility(const ConeRecords& records, long nx);

// Inbreeding comes from the pedigree procedure of the selection program. A
// limit that can never bind is replaced by one of the problem's own scale.
// Throws OutOfMemory when the program does not fit.
Formulation formulate(const ConeRecords& records, long nx, double limit_c);

// Shares per record (index 0..NT, 0 for non-candidates) from the solver's x,
// pulled into their bounds where they miss them by rounding only. Throws
// OutOfMemory when they do not fit.
std::vector<double> shares(const Formulation& f, const ConeRecords& records, const std::vector<double>& x);

}  // namespace filesocp
