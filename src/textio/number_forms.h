// The number forms of formatted output and the number text.
//
//   int_w(v, w)      integer right-aligned in w characters; asterisks when too wide
//   int_min(v)       decimal digits, "-" before a negative value
//   fixed_2_8(v)     rounded to 2 decimals in 8 characters ("0" before the point)
//   exp_13(v)        d.ddddE+xx in 13 characters; a 3-digit exponent drops the "E"
//   real_default(v)  15 characters, 7 significant digits, no "0" before the point
//   real_min(v)      real_default without its blanks
//   number_text(v)   the free-layout field of v without its surrounding blanks
//
// Rounding is to nearest, ties away from zero, judged on the exact binary
// value. A value that rounds to zero carries no "-". Not-a-number and
// infinity are written "NaN", "Infinity", "-Infinity", right-aligned in the
// field of the form.
#pragma once
#include <cstdint>
#include <string>

namespace textio {

std::string int_w(int64_t v, int w);
std::string int_min(int64_t v);
std::string fixed_2_8(double v);
std::string exp_13(double v);
std::string real_default(float v);
std::string real_min(float v);

std::string number_text(int16_t v);
std::string number_text(int32_t v);
std::string number_text(float v);
std::string number_text(double v);

}  // namespace textio
