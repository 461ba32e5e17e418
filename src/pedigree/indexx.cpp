#include "pedigree/indexx.h"

#include <utility>
#include <vector>

#include "pedigree/indexx_stack.h"
#include "platform/console.h"
#include "storage/allocatable_storage.h"
#include "textio/free_layout.h"

namespace pedigree {
namespace {

constexpr int32_t kNStack = 50;
// Segments of up to this many positions more than one are finished by straight insertion.
constexpr int32_t kInsertion = 7;

[[noreturn]] void stack_exhausted() {
  platform::Console& con = platform::Console::get();
  con.free(textio::FreeLayout().add(std::string_view("NSTACK too small in indexx")));
  con.wait_and_stop();
}

}  // namespace

void indexx_with_stack(int32_t n, int32_t nstack) {
  if (n < 1) return;
  // Range-checked once here; the loops below then use the raw elements
  // (index 1 at p[1]) and every comparison is the plain float one, so equal
  // and NaN keys come out in the partition sort's own order.
  storage::ARR(n);
  storage::INDX(n);
  const float* arr = storage::ARR.data() - storage::ARR.lo();
  int32_t* indx = storage::INDX.data() - storage::INDX.lo();
  std::vector<int32_t> istack(static_cast<size_t>(nstack > 0 ? nstack : 0) + 1);

  for (int32_t j = 1; j <= n; ++j) indx[j] = j;
  int32_t top = 0, lo = 1, hi = n;
  for (;;) {
    if (hi - lo < kInsertion) {
      for (int32_t j = lo + 1; j <= hi; ++j) {
        const int32_t t = indx[j];
        const float a = arr[t];
        int32_t i = j - 1;
        for (; i >= lo; --i) {
          if (arr[indx[i]] <= a) break;
          indx[i + 1] = indx[i];
        }
        indx[i + 1] = t;
      }
      if (top == 0) return;
      hi = istack[static_cast<size_t>(top)];
      lo = istack[static_cast<size_t>(top - 1)];
      top -= 2;
    } else {
      const int32_t mid = (lo + hi) / 2;
      std::swap(indx[mid], indx[lo + 1]);
      if (arr[indx[lo]] > arr[indx[hi]]) std::swap(indx[lo], indx[hi]);
      if (arr[indx[lo + 1]] > arr[indx[hi]]) std::swap(indx[lo + 1], indx[hi]);
      if (arr[indx[lo]] > arr[indx[lo + 1]]) std::swap(indx[lo], indx[lo + 1]);
      int32_t i = lo + 1, j = hi;
      const int32_t t = indx[lo + 1];
      const float a = arr[t];
      for (;;) {
        do ++i;
        while (arr[indx[i]] < a);
        do --j;
        while (arr[indx[j]] > a);
        if (j < i) break;
        std::swap(indx[i], indx[j]);
      }
      indx[lo + 1] = indx[j];
      indx[j] = t;
      top += 2;
      if (top > nstack) stack_exhausted();
      if (hi - i + 1 >= j - lo) {
        istack[static_cast<size_t>(top)] = hi;
        istack[static_cast<size_t>(top - 1)] = i;
        hi = j - 1;
      } else {
        istack[static_cast<size_t>(top)] = j - 1;
        istack[static_cast<size_t>(top - 1)] = lo;
        lo = i;
      }
    }
  }
}

void INDEXX(int32_t n) { indexx_with_stack(n, kNStack); }

}  // namespace pedigree
