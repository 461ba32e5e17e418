// INBREED1: 1 + the inbreeding coefficient of pedigree rows 1..n into FX, by
// tracing ancestors over a linked list; m is the size of its work arrays
// (twice MAXN). Entries of FX of 1.0 or more are left unchanged; values above
// 2.0 become 2.0. Rewrites MALE/FEMALE so that MALE holds the larger parent.
// A parent that is not 0 and not below its progeny, or n above m, is refused
// with textio::TextError.
//
// inbreed_rows is the same procedure on plain arrays, for a program that keeps
// its pedigree outside the shared storage: row i of each array at index i,
// male/female for rows 1..n (index 0 unused), fx for 0..n (fx[0] becomes 0,
// the unknown parent). INBREED1 is inbreed_rows on the shared arrays.
#pragma once
#include <cstdint>

namespace pedigree {
void inbreed_rows(int32_t n, int32_t m, int32_t* male, int32_t* female, double* fx);
void INBREED1(int32_t n, int32_t m);
}  // namespace pedigree
