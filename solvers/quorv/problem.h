// The selection problem handed to Quorv.exe, and its reader.
//
// Contract: read_problem() parses the mixed-integer problem file (comment line,
// counts line NT NX C NCAND, NCAND candidate lines "I EBV label", then matrix
// lines "I J A(I,J)" of the upper triangle to the end of the file). It keeps
// only the candidates' block of A, dense and symmetric.
//
// A family label may run on over continuation lines, each begun with one
// blank, as the selection program lays them out: only after a candidate line
// that holds no label or is 80 characters long, and after a continuation
// that is 80 characters long. A line with the numbered layout (its first
// number right-aligned in 12 characters, then a blank) is never one, however
// the label's text reads.
//
// Any malformed line throws ProblemError naming the file, the line number and
// the offending text. Refused as well: counts the file's size cannot hold, a
// limit C that is not a positive finite number (or whose limit 2 C NX^2
// overflows), a candidate value outside the single-precision range the
// selection program writes, and a matrix element that is not finite or so
// large that x'Ax, or a sum of squares over the candidates, could overflow.
// Memory for the candidates' block is checked against `memory_bytes` (by
// default the machine's memory and swap) before it is taken; when it is too
// large, or cannot be had, MemoryError says how large it is.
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

class MemoryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes of memory and swap on this machine: the most one allocation can get.
double machine_memory_bytes();
// "3.2 GB", "72 MB", "512 bytes": a size for messages.
std::string byte_text(double bytes);

Problem read_problem(const std::string& path);
// The same from text already in memory; `name` is used in messages.
Problem parse_problem(const std::string& text, const std::string& name, double memory_bytes = machine_memory_bytes());

}  // namespace quorv
