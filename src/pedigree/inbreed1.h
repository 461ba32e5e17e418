// INBREED1: 1 + the inbreeding coefficient of pedigree rows 1..n into FX, by
// tracing ancestors over a linked list; m is the size of its work arrays
// (twice MAXN). Entries of FX of 1.0 or more are left unchanged; values above
// 2.0 become 2.0. Rewrites MALE/FEMALE so that MALE holds the larger parent.
#pragma once
#include <cstdint>

namespace pedigree {
void INBREED1(int32_t n, int32_t m);
}
