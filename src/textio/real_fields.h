// Pieces of the number forms and the free layout: right alignment, the
// exponent part, the texts of not-a-number and infinity.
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

}  // namespace textio::detail
