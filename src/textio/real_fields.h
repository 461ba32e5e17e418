// Pieces shared by the number forms and the free layout: right alignment, the
// exponent part, the texts of not-a-number and infinity, and the free-layout
// texts of reals (without the field's blanks).
#pragma once
#include <string>
#include <string_view>

namespace textio::detail {

// s right-aligned in `width` characters (s itself when longer).
std::string right(std::string_view s, size_t width);

// The exponent part: "E" (when `with_e`), the sign, then |e| in `digits` digits.
std::string exponent_text(int e, int digits, bool with_e);

// "NaN", "Infinity" or "-Infinity".
std::string special_text(double v);

// The free-layout text of a single: 7 significant digits in fixed notation
// ("0" before the point below 1) when the rounded magnitude is from 0.1 up to
// below 10^7, else d.dddddddE+xx with 8 significant digits of the exact value.
std::string free_real_text(float v);
// The same for a double: 15 significant digits fixed below 10^15, else
// d.dddddddddddddddE+xxx with 16 significant digits.
std::string free_real_text(double v);

}  // namespace textio::detail
