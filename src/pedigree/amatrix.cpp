#include "pedigree/amatrix.h"

#include <algorithm>
#include <string>

#include "storage/allocatable_storage.h"
#include "textio/text_error.h"

namespace pedigree {

void AMATRIX(int32_t n) {
  storage::SharedMatrix& a = storage::A;
  const int64_t size = a.n();
  if (size < 1) {
    if (n > 0) a(1, 1);  // the shared matrix's own fault for a matrix too small
    return;
  }
  if (n > size) a(n, n);
  // A is held row by row in one block; the loops below use it directly after
  // the checks (row i, column j at row[i][j], from 1).
  double* base = &a(1, 1);
  std::fill(base, base + size * size, 0.0);
  if (n < 1) return;

  // Parent numbers come from the recoding (0 or below the record) or from the
  // quick check, which only makes them integers: one outside 0..n would be a
  // read outside the matrix.
  storage::MALE(n);
  storage::FEMALE(n);
  const int32_t* male = storage::MALE.data() - storage::MALE.lo();
  const int32_t* female = storage::FEMALE.data() - storage::FEMALE.lo();
  for (int32_t i = 1; i <= n; ++i) {
    for (const int32_t p : {male[i], female[i]}) {
      if (p < 0 || p > n)
        throw textio::TextError("relationship matrix: record " + std::to_string(i) + " has parent number " +
                                std::to_string(p) + ", outside 0.." + std::to_string(n));
    }
  }

  auto row = [&](int64_t r) { return base + (r - 1) * size - 1; };
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t s = male[i];
    const int32_t d = female[i];
    double* ri = row(i);
    const double* rs = s != 0 ? row(s) : nullptr;
    const double* rd = d != 0 ? row(d) : nullptr;
    // In the order of the tabular method: each step reads the parents' rows
    // at column j, then writes (i, j) and its mirror (j, i).
    for (int32_t j = 1; j < i; ++j) {
      const double father = rs ? rs[j] : 0.0;
      const double mother = rd ? rd[j] : 0.0;
      ri[j] = 0.5 * (father + mother);
      row(j)[i] = ri[j];
    }
    const double parents = (rs && rd) ? rs[d] : 0.0;
    ri[i] = 1.0 + 0.5 * parents;
  }
}

}  // namespace pedigree
