// INDEXX: the index sort of ARR(1..n) into INDX(1..n), ascending, equal keys
// in the partition sort's own order; writes "NSTACK too small in indexx" and
// stops the program when its 50-entry stack is exhausted.
#pragma once
#include <cstdint>

namespace pedigree {
void INDEXX(int32_t n);
}
