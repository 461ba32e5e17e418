#include "textio/real_fields.h"

#include <cmath>
#include <cstdlib>

#include "textio/decimal.h"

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

namespace {

// Fixed notation with `significant` digits when the value so rounded lies from
// 0.1 up to below 10^`significant`; else one digit, the point and
// `significant` more digits, with an exponent of `exp_digits` digits.
std::string free_text(double v, int significant, int exp_digits) {
  if (std::isnan(v) || std::isinf(v)) return special_text(v);
  std::string out = (v != 0 && std::signbit(v)) ? "-" : "";
  if (v != 0) {
    Decimal d = round_significant(v, significant);
    if (d.exp10 >= -1 && d.exp10 < significant) {
      if (d.exp10 == -1) {
        out += "0.";
        out += d.digits;
      } else {
        size_t whole = static_cast<size_t>(d.exp10 + 1);
        out.append(d.digits, 0, whole);
        out += '.';
        out.append(d.digits, whole, std::string::npos);
      }
      return out;
    }
  }
  // The exponent form shows one digit more, taken from the exact value.
  Decimal d = round_significant(v, significant + 1);
  out += d.digits[0];
  out += '.';
  out.append(d.digits, 1, std::string::npos);
  out += exponent_text(d.exp10, exp_digits, true);
  return out;
}

}  // namespace

std::string free_real_text(float v) { return free_text(static_cast<double>(v), 7, 2); }
std::string free_real_text(double v) { return free_text(v, 15, 3); }

}  // namespace textio::detail
