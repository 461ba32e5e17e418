#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "pedigree/indexx.h"
#include "storage/allocatable_storage.h"
#include "tavro/rounding_parts.h"

namespace tavro {
namespace {

using storage::ARR, storage::DECIMAL, storage::FREQ, storage::INDX, storage::OBS, storage::PROPORTION, storage::WKSP;

// A single-precision value truncated toward zero to 32 bits (not a number: 0;
// beyond the range: its end).
int32_t truncate_32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Every reordering passes the values through WKSP in single precision: copy,
// then take position k from INDX(k); integers come back truncated.
template <typename T>
void reorder(storage::SharedArray<T>& x, int32_t z) {
  for (int32_t k = 1; k <= z; ++k) WKSP(k) = static_cast<float>(x(k));
  for (int32_t k = 1; k <= z; ++k) {
    const float w = WKSP(INDX(k));
    if constexpr (std::is_same_v<T, float>) {
      x(k) = w;
    } else {
      x(k) = static_cast<T>(truncate_32(w));
    }
  }
}

template <typename T>
void restore_file_order(storage::SharedArray<T>& moved, int32_t z) {
  for (int32_t k = 1; k <= z; ++k) ARR(k) = static_cast<float>(OBS(k));
  pedigree::INDEXX(z);
  reorder(moved, z);
  reorder(FREQ, z);
  reorder(OBS, z);
}

// The changes worth trying: past z + 1 of them every position lies outside
// 1..z, so the rest are left out without walking them.
int32_t changes_to_try(int32_t count, int32_t z) { return count < z + 1 ? count : z + 1; }

// One copy more or less at position `pos`, unless it lies outside 1..z or
// would leave a negative count; false when the change is left out.
bool change_copies(int32_t pos, int32_t step, int32_t z) {
  if (pos < 1 || pos > z) return false;
  const int32_t changed = FREQ(pos) + step;
  if (changed < 0 || changed > std::numeric_limits<int16_t>::max()) return false;
  FREQ(pos) = static_cast<int16_t>(changed);
  return true;
}

}  // namespace

int32_t rounding_method_1(int32_t z, int32_t nx, int32_t sumfreq) {
  const int32_t ndiff = nx - sumfreq;
  const float nxs = static_cast<float>(nx);
  for (int32_t j = 1; j <= z; ++j) {
    DECIMAL(j) = PROPORTION(j) * nxs;
    const int32_t idec = truncate_32(DECIMAL(j));
    DECIMAL(j) = DECIMAL(j) - static_cast<float>(idec);
  }
  for (int32_t k = 1; k <= z; ++k) ARR(k) = -DECIMAL(k);
  pedigree::INDEXX(z);
  reorder(DECIMAL, z);
  reorder(FREQ, z);
  reorder(OBS, z);

  // The first position whose fractional part lies below 0.5 (a NaN stops here too).
  int32_t j = 1;
  while (j <= z && DECIMAL(j) >= 0.5f) ++j;

  const int32_t count = std::abs(ndiff);
  const int32_t tried = changes_to_try(count, z);
  int32_t left_out = count - tried;
  for (int32_t i = 1; i <= tried; ++i) {
    const bool made = sumfreq < nx ? change_copies(j + i - 1, +1, z) : change_copies(j - i, -1, z);
    if (!made) ++left_out;
  }
  restore_file_order(DECIMAL, z);
  return left_out;
}

int32_t rounding_method_2(int32_t z, int32_t nx, int32_t sumfreq) {
  for (int32_t k = 1; k <= z; ++k) ARR(k) = -PROPORTION(k);
  pedigree::INDEXX(z);
  reorder(PROPORTION, z);
  reorder(FREQ, z);
  reorder(OBS, z);

  const int32_t ndiff = nx - sumfreq;
  const int32_t istep = ndiff < 0 ? -1 : 1;
  const int32_t count = std::abs(ndiff);
  const int32_t tried = changes_to_try(count, z);
  int32_t left_out = count - tried;
  for (int32_t i = 1; i <= tried; ++i)
    if (!change_copies(i, istep, z)) ++left_out;
  restore_file_order(PROPORTION, z);
  return left_out;
}

}  // namespace tavro
