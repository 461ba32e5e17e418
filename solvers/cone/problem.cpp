/*
 * Implements products with compressed-column matrices, their assembly from triplets, and the
 * dimension check of a Problem.
 */
#include "cone/problem.h"

#include <algorithm>
#include <numeric>

namespace cone {

void SparseMatrix::multiply_add(const std::vector<double>& x, std::vector<double>& y) const {
  for (int j = 0; j < cols; ++j) {
    const double xj = x[j];
    // Columns whose x entry is zero add nothing and are skipped.
    if (xj == 0.0) continue;
    for (int k = colptr[j]; k < colptr[j + 1]; ++k) y[rowind[k]] += values[k] * xj;
  }
}

// Each column is dotted with x, giving one entry of M'x.
void SparseMatrix::multiply_transpose_add(const std::vector<double>& x, std::vector<double>& y) const {
  for (int j = 0; j < cols; ++j) {
    double sum = 0.0;
    for (int k = colptr[j]; k < colptr[j + 1]; ++k) sum += values[k] * x[rowind[k]];
    y[j] += sum;
  }
}

SparseMatrix from_triplets(int rows, int cols, std::vector<Triplet> entries) {
  // Sorting by column, then row, puts duplicates side by side and each column's rows in order.
  std::sort(entries.begin(), entries.end(),
            [](const Triplet& a, const Triplet& b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  SparseMatrix m;
  m.rows = rows;
  m.cols = cols;
  m.colptr.assign(static_cast<size_t>(cols) + 1, 0);
  int last_row = -1, last_col = -1;
  for (const Triplet& t : entries) {
    // A duplicate is added into the entry just stored; (0,0,1) then (0,0,2) give one entry of 3.
    if (t.row == last_row && t.col == last_col) {
      m.values.back() += t.value;
      continue;
    }
    m.rowind.push_back(t.row);
    m.values.push_back(t.value);
    // Counts are stored one place ahead, so the partial sum turns them into column starts: counts
    // [0,2,1] become [0,2,3].
    ++m.colptr[t.col + 1];
    last_row = t.row;
    last_col = t.col;
  }
  std::partial_sum(m.colptr.begin(), m.colptr.end(), m.colptr.begin());
  return m;
}

std::string Problem::check() const {
  if (n < 0 || static_cast<int>(c.size()) != n) return "objective length differs from the variable count";
  if (A.cols != n || G.cols != n) return "a constraint matrix has the wrong number of columns";
  if (A.rows != p()) return "equality matrix rows differ from the right-hand side b";
  if (G.rows != m()) return "cone matrix rows differ from the right-hand side h";
  if (l < 0) return "negative orthant dimension";
  // Orthant plus cone sizes must add up to the rows of G and h; the sum is kept as long.
  long dims = l;
  for (int q : soc) {
    if (q < 1) return "a second-order cone has no rows";
    dims += q;
  }
  if (dims != m()) return "cone dimensions do not add up to the rows of h";
  // Both matrices need cols + 1 column pointers and every row index within their rows.
  for (const SparseMatrix* M : {&A, &G}) {
    if (static_cast<int>(M->colptr.size()) != M->cols + 1) return "bad column pointers";
    for (int k = 0; k < M->nnz(); ++k)
      if (M->rowind[k] < 0 || M->rowind[k] >= M->rows) return "row index out of range";
  }
  return {};
}

}  // namespace cone
