#include "pedigree/amatrix.h"

#include "storage/allocatable_storage.h"

namespace pedigree {

void AMATRIX(int32_t n) {
  storage::SharedMatrix& a = storage::A;
  for (int32_t i = 1; i <= a.n(); ++i)
    for (int32_t j = 1; j <= a.n(); ++j) a(i, j) = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t s = storage::MALE(i);
    const int32_t d = storage::FEMALE(i);
    for (int32_t j = 1; j <= i; ++j) {
      const double father = s != 0 ? a(s, j) : 0.0;
      const double mother = d != 0 ? a(d, j) : 0.0;
      const double parents = (s != 0 && d != 0) ? a(s, d) : 0.0;
      if (j < i) {
        a(i, j) = 0.5 * (father + mother);
        a(j, i) = a(i, j);
      } else {
        a(i, i) = 1.0 + 0.5 * parents;
      }
    }
  }
}

}  // namespace pedigree
