// The adjustments of the rounding of contributions (rounding.cpp), exposed for
// their tests. Both work on the shared arrays over records 1..z: FREQ holds
// the first rounding and OBS the record numbers 1..z on entry; ARR, INDX,
// WKSP and DECIMAL are allocated and zeroed. On return FREQ and OBS (and
// PROPORTION after Method 2) are back in file order.
//
// Each returns how many of the |NX - SUMFREQ| one-copy changes could not be
// made: a change that would fall outside 1..z or leave a negative count is
// left out, so that record keeps its first rounding. With shares that add up
// to NX none is left out.
#pragma once
#include <cstdint>

namespace tavro {

int32_t rounding_method_1(int32_t z, int32_t nx, int32_t sumfreq);
int32_t rounding_method_2(int32_t z, int32_t nx, int32_t sumfreq);

}  // namespace tavro
