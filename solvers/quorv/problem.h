// The selection problem handed to Quorv.exe, and its reader.
//
// Contract: read_problem() parses the mixed-integer problem file (comment line,
// counts line NT NX C NCAND, NCAND candidate lines "I EBV label" whose label may
// run on over continuation lines that begin with one blank, then matrix lines
// "I J A(I,J)" of the upper triangle to the end of the file). It keeps only the
// candidates' block of A, dense and symmetric. Any malformed line throws
// ProblemError naming the file, the line number and the offending text.
#pragma once
#include <Eigen/Dense>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorv {

struct Problem {
  int32_t nt = 0;               // records in the pedigree
  int32_t nx = 0;               // how many candidates to choose
  double c = 0.0;               // the group-coancestry limit
  std::vector<int32_t> record;  // record number of each candidate, file order
  std::vector<double> value;    // each candidate's value
  Eigen::MatrixXd a;            // candidates' block of the relationship matrix

  int n() const { return static_cast<int>(record.size()); }
  // The limit on x'Ax: group coancestry x'Ax / (2 NX^2) at most C.
  double limit() const { return 2.0 * c * double(nx) * double(nx); }
};

class ProblemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Problem read_problem(const std::string& path);
// The same from text already in memory; `name` is used in messages.
Problem parse_problem(const std::string& text, const std::string& name);

}  // namespace quorv
