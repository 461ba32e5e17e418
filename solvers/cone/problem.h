// The conic program the engine solves, in the standard form
//   minimise c'x  subject to  A x = b,  G x + s = h,  s in K,
// where K is the nonnegative orthant of dimension `l` followed by second-order
// cones of the sizes in `soc` (each cone (s0, s1) with s0 >= |s1|).
// Matrices are compressed sparse columns; the problem owns all its data.
#pragma once
#include <string>
#include <vector>

namespace cone {

struct SparseMatrix {
  int rows = 0;
  int cols = 0;
  std::vector<int> colptr;  // cols + 1 entries
  std::vector<int> rowind;
  std::vector<double> values;

  int nnz() const { return colptr.empty() ? 0 : colptr.back(); }
  // y += M x
  void multiply_add(const std::vector<double>& x, std::vector<double>& y) const;
  // y += M' x
  void multiply_transpose_add(const std::vector<double>& x, std::vector<double>& y) const;
};

struct Triplet {
  int row;
  int col;
  double value;
};

// Builds a CSC matrix; duplicate entries are summed, explicit zeros kept.
SparseMatrix from_triplets(int rows, int cols, std::vector<Triplet> entries);

struct Problem {
  int n = 0;              // variables
  std::vector<double> c;  // n
  SparseMatrix A;         // p x n
  std::vector<double> b;  // p
  SparseMatrix G;         // m x n
  std::vector<double> h;  // m
  int l = 0;              // nonnegative orthant dimension (first rows of G)
  std::vector<int> soc;   // second-order cone sizes, in row order after the orthant

  int p() const { return static_cast<int>(b.size()); }
  int m() const { return static_cast<int>(h.size()); }
  // Empty when the dimensions agree; otherwise what is wrong.
  std::string check() const;
};

}  // namespace cone
