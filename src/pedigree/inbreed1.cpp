#include "pedigree/inbreed1.h"

#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "textio/text_error.h"

namespace pedigree {
namespace {

// A parent must be unknown (0) or numbered below its progeny: that keeps every
// trace inside rows 1..i and its ancestor list strictly decreasing, so the
// list walk ends. The recoding guarantees it; the quick check does not, so a
// pedigree that breaks it is refused here rather than traced.
void check_parents(int32_t i, int32_t s, int32_t d) {
  for (const int32_t p : {s, d}) {
    if (p < 0 || p >= i)
      throw textio::TextError("inbreeding: record " + std::to_string(i) + " has parent number " + std::to_string(p) +
                              ", which is not 0 and not below " + std::to_string(i) +
                              "; recode the pedigree so that parents come before their progeny");
  }
}

}  // namespace

void inbreed_rows(int32_t n, int32_t m, int32_t* male, int32_t* female, double* fx) {
  // Work arrays 1..m, cleared once: each trace leaves the entries it touched
  // at zero again.
  const size_t size = static_cast<size_t>(m > 0 ? m : 0) + 1;
  std::vector<double> ddd_v = storage::fresh_elements<double>("DDD (inbreeding work)", size);
  std::vector<double> lll_v = storage::fresh_elements<double>("LLL (inbreeding work)", size);
  std::vector<int32_t> point_v = storage::fresh_elements<int32_t>("POINT (inbreeding work)", size);
  double* ddd = ddd_v.data();
  double* lll = lll_v.data();
  int32_t* point = point_v.data();

  fx[0] = 0.0;
  if (n < 1) return;
  if (n > m)
    throw textio::TextError("inbreeding: " + std::to_string(n) + " rows exceed the work size " + std::to_string(m));

  for (int32_t i = 1; i <= n; ++i) {
    const int32_t s = male[i];
    const int32_t d = female[i];
    check_parents(i, s, d);
    male[i] = s > d ? s : d;
    female[i] = s > d ? d : s;
    ddd[i] = 1.0 - (fx[s] + fx[d]) * 0.25;
    if (fx[i] >= 1.0) {
      // computed before: left as it is
    } else if (s == 0 || d == 0) {
      fx[i] = 1.0;
    } else if (male[i - 1] == male[i] && female[i - 1] == female[i]) {
      fx[i] = fx[i - 1];  // a full sib of the record before
    } else {
      double sum = 0.0;
      lll[i] = 1.0;
      int32_t j = i;
      while (j != 0) {
        int32_t k = j;
        const double r = 0.5 * lll[j];
        const int32_t ks = male[j];
        const int32_t kd = female[j];
        if (ks > 0) {
          while (point[k] > ks) k = point[k];
          lll[ks] += r;
          if (point[k] != ks) {
            point[ks] = point[k];
            point[k] = ks;
          }
          if (kd > 0) {
            while (point[k] > kd) k = point[k];
            lll[kd] += r;
            if (point[k] != kd) {
              point[kd] = point[k];
              point[k] = kd;
            }
          }
        }
        sum += (lll[j] * lll[j]) * ddd[j];
        lll[j] = 0.0;
        k = j;
        j = point[j];
        point[k] = 0;
      }
      fx[i] = sum;
    }
    if (fx[i] > 2.0) fx[i] = 2.0;
  }
}

void INBREED1(int32_t n, int32_t m) {
  if (n >= 1) {
    // Range-checked once; the procedure uses the raw rows (row i at p[i]).
    storage::MALE(n);
    storage::FEMALE(n);
    storage::FX(n);
  }
  inbreed_rows(n, m, storage::MALE.data() - storage::MALE.lo(), storage::FEMALE.data() - storage::FEMALE.lo(),
               storage::FX.data() - storage::FX.lo());
}

}  // namespace pedigree
