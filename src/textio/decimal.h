// Decimal rounding of binary floating-point values, for the number forms and
// the free layout.
//
// A finite value's magnitude is rounded to a number of significant digits, or
// to a number of decimals, to nearest with ties away from zero, decided on the
// exact binary value (so 0.125 to 2 decimals gives 0.13, and the double nearest
// 0.15, which lies just below it, gives 0.1 at one decimal). The result is the
// digit string and the decimal exponent of its first digit.
#pragma once
#include <string>

namespace textio::detail {

struct Decimal {
  std::string digits;  // significant digits, the first non-zero unless the value is zero
  int exp10 = 0;       // value = digits[0].digits[1..] x 10^exp10
};

// |v| rounded to `count` (>= 1) significant digits. Zero gives `count` zeros, exponent 0.
Decimal round_significant(double v, int count);

// The same for a magnitude m > 0 into out[0..count), without allocating
// (unless the digits sit exactly on a tie); returns the exponent of the first
// digit. For the fields of files with millions of numbers.
int round_significant(double m, int count, char* out);

// |v| rounded to `decimals` (>= 0) places after the point; the digits run from the
// first significant one down to the last decimal. A value that rounds to zero
// gives an empty digit string.
Decimal round_decimals(double v, int decimals);

}  // namespace textio::detail
