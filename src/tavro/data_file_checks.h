// The value checks of the records read from the data file, so that no solver
// is given a value that is not a finite number or a census size that the
// candidates cannot supply.
#pragma once
#include <cstdint>

#include "tavro/run.h"

namespace tavro {

// Checks record `i` as read (EBV, MAXC and, when it was read, MINC) and writes
// one "*** Record ..." line for each fault. Flagged are a candidate (MaxC > 0)
// whose Value is below -400000000 or not a number, which the message calls
// non-numeric; any Value, Maximum or Minimum that is not a finite number
// (NaN, Infinity, -Infinity), named with that text. Returns whether the record
// is flagged.
bool flag_record(Run& run, int32_t i, bool with_minimum);

// The census size NX against what the candidates (records with MaxC > 0) can
// supply: equal contributions, one copy each of NX of them; unequal, shares
// that add up to NX without passing their maxima, which the solver is given
// cut to whole copies. When NX is larger, writes a message giving both
// numbers and takes the wait-and-stop ending.
void check_census(Run& run);

}  // namespace tavro
