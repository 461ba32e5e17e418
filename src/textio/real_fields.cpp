/*
 * Shared field helpers: right pads on the left and never cuts; exponent_text zero-fills |e|, so
 * (-1, 2, true) gives "E-01" and (100, 3, false) gives "+100"; special_text checks for NaN before
 * the sign.
 */
#include "textio/real_fields.h"

#include <cmath>
#include <cstdlib>

namespace textio::detail {

std::string right(std::string_view s, size_t width) {
  std::string out;
  if (s.size() < width) out.assign(width - s.size(), ' ');
  out += s;
  return out;
}

std::string exponent_text(int e, int digits, bool with_e) {
  std::string out = with_e ? "E" : "";
  out += e < 0 ? '-' : '+';
  std::string mag = std::to_string(std::abs(e));
  if (mag.size() < static_cast<size_t>(digits)) out.append(static_cast<size_t>(digits) - mag.size(), '0');
  out += mag;
  return out;
}

std::string special_text(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Infinity" : "Infinity";
}

}  // namespace textio::detail
