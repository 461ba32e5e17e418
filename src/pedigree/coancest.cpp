#include "pedigree/coancest.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "pedigree/inbreed1.h"
#include "storage/allocatable_storage.h"
#include "textio/text_error.h"

namespace pedigree {
namespace {

// More records may be selected than MAXN leaves room for (rounding on the
// unequal path, or a solver's answer): the pedigree arrays then grow so every
// pseudo-offspring has its row and the statistics stay right.
void make_room(int32_t n, int64_t selected) {
  const int64_t rows = static_cast<int64_t>(n) + selected * (selected + 1) / 2;
  if (rows > std::numeric_limits<int32_t>::max())
    throw textio::TextError("coancestry: " + std::to_string(selected) +
                            " selected records need more pedigree rows than can be held");
  storage::grow_pedigree(static_cast<int32_t>(rows));
}

}  // namespace

void COANCEST(int32_t n, double& avgc, double& selc, double& paic) {
  avgc = selc = paic = 0.0;
  int64_t selected = 0;
  for (int32_t i = 1; i <= n; ++i)
    if (storage::FREQ(i) > 0) ++selected;
  make_room(n, selected);

  int32_t ix = n;
  int32_t nsel = 0;
  double total = 0.0;
  for (int32_t i = 1; i <= n; ++i) {
    if (storage::FREQ(i) <= 0) continue;
    ++nsel;
    ++ix;
    storage::FEMALE(ix) = i;
    storage::MALE(ix) = i;
    storage::FX(ix) = 0.0;
    total += static_cast<double>(storage::FREQ(i));
  }
  const auto un = static_cast<size_t>(nsel);
  std::vector<double> xx(un + 1, 0.0);  // 1..n
  int32_t k = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (storage::FREQ(i) <= 0) continue;
    ++k;
    xx[static_cast<size_t>(k)] = static_cast<double>(storage::FREQ(i)) / total;
    for (int32_t j = i + 1; j <= n; ++j) {
      if (storage::FREQ(j) <= 0) continue;
      ++ix;
      storage::FEMALE(ix) = i;
      storage::MALE(ix) = j;
      storage::FX(ix) = 0.0;
    }
  }

  // The work size: twice MAXN, held to what a 32-bit count can say.
  const int64_t work = std::min<int64_t>(2 * static_cast<int64_t>(storage::MAXN), std::numeric_limits<int32_t>::max());
  INBREED1(ix, static_cast<int32_t>(work));

  // AA(k,l) at aa[(k-1)*n + (l-1)], BB(k) at bb[k].
  std::vector<double> aa = storage::fresh_elements<double>("AA (coancestry work)", static_cast<int64_t>(un * un));
  std::vector<double> bb(un + 1, 0.0);
  auto AA = [&](int32_t r, int32_t c) -> double& {
    return aa[static_cast<size_t>(r - 1) * un + static_cast<size_t>(c - 1)];
  };
  int32_t m = n + 1;
  for (k = 1; k <= nsel; ++k) AA(k, k) = storage::FX(m++) - 1.0;
  for (k = 1; k <= nsel; ++k) {
    for (int32_t l = k + 1; l <= nsel; ++l) {
      AA(k, l) = storage::FX(m++) - 1.0;
      AA(l, k) = AA(k, l);
    }
  }

  double sum = 0.0;
  for (k = 1; k <= nsel; ++k) {
    for (int32_t l = 1; l <= nsel; ++l) bb[static_cast<size_t>(k)] += AA(k, l) * xx[static_cast<size_t>(l)];
    sum += bb[static_cast<size_t>(k)] * xx[static_cast<size_t>(k)];
  }
  avgc = sum;
  sum = 0.0;
  for (k = 1; k <= nsel; ++k) sum += (AA(k, k) * xx[static_cast<size_t>(k)]) * xx[static_cast<size_t>(k)];
  selc = sum;
  paic = avgc - selc;
}

}  // namespace pedigree
