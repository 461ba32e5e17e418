// COANCEST: group, self and pair-wise coancestry of the records 1..n with
// FREQ > 0, through pseudo-offspring rows appended after row n, and one
// INBREED1 pass. Grows the shared pedigree arrays when more records are
// selected than MAXN leaves room for.
#pragma once
#include <cstdint>

namespace pedigree {
void COANCEST(int32_t n, double& avgc, double& selc, double& paic);
}
