#include "textio/number_forms.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "textio/decimal.h"
#include "textio/free_layout.h"
#include "textio/real_fields.h"

namespace textio {

namespace {

// The mantissa and exponent of the form ".ddddddd E+xx" (the point before the
// first digit), or the fixed digits when the rounded value is from 0.1 up to
// below 10^7: the point after digit exp10 + 1, no "0" before it.
std::string default_real_text(float v) {
  if (std::isnan(v) || std::isinf(v)) return detail::special_text(v);
  if (v == 0) return ".000000";
  detail::Decimal d = detail::round_significant(v, 7);
  std::string out = std::signbit(v) ? "-" : "";
  if (d.exp10 >= -1 && d.exp10 < 7) {
    size_t whole = static_cast<size_t>(d.exp10 + 1);
    out.append(d.digits, 0, whole);
    out += '.';
    out.append(d.digits, whole, std::string::npos);
    return out;
  }
  out += '.';
  out += d.digits;
  out += detail::exponent_text(d.exp10 + 1, 2, true);
  return out;
}

// A free-layout field without its blanks.
std::string unpadded(const std::string& field) {
  const size_t first = field.find_first_not_of(' ');
  return field.substr(first, field.find_last_not_of(' ') + 1 - first);
}

}  // namespace

std::string int_w(int64_t v, int w) {
  if (w <= 0) return "";
  std::string s = std::to_string(v);
  if (s.size() > static_cast<size_t>(w)) return std::string(static_cast<size_t>(w), '*');
  return detail::right(s, static_cast<size_t>(w));
}

std::string int_min(int64_t v) { return std::to_string(v); }

std::string fixed_2_8(double v) {
  constexpr size_t kWidth = 8;
  if (std::isnan(v) || std::isinf(v)) return detail::right(detail::special_text(v), kWidth);
  // Anything from a million on needs at least 10 characters.
  if (std::fabs(v) >= 1e6) return std::string(kWidth, '*');
  detail::Decimal d = detail::round_decimals(v, 2);
  std::string s;
  if (d.digits.empty()) {
    s = "0.00";  // a value that rounds to zero is written without its sign
  } else {
    if (std::signbit(v)) s = "-";
    // Digits before the point: those above the second decimal, or a single "0".
    long whole = static_cast<long>(d.digits.size()) - 2;
    if (whole <= 0) {
      s += "0.";
      s.append(static_cast<size_t>(-whole), '0');
      s += d.digits;
    } else {
      s.append(d.digits, 0, static_cast<size_t>(whole));
      s += '.';
      s.append(d.digits, static_cast<size_t>(whole), std::string::npos);
    }
  }
  if (s.size() > kWidth) return std::string(kWidth, '*');
  return detail::right(s, kWidth);
}

std::string exp_13(double v) {
  constexpr size_t kWidth = 13;
  if (std::isnan(v) || std::isinf(v)) return detail::right(detail::special_text(v), kWidth);
  detail::Decimal d = detail::round_significant(v, 5);
  std::string s = (v != 0 && std::signbit(v)) ? "-" : "";
  s += d.digits[0];
  s += '.';
  s.append(d.digits, 1, std::string::npos);
  // A three-digit exponent takes the place of the "E".
  bool wide = std::abs(d.exp10) >= 100;
  s += detail::exponent_text(d.exp10, wide ? 3 : 2, !wide);
  return detail::right(s, kWidth);
}

std::string real_default(float v) {
  std::string s = default_real_text(v);
  if (std::isnan(v) || std::isinf(v)) return detail::right(s, 15);
  if (s.find('E') != std::string::npos) return detail::right(s, 15);
  return detail::right(s, 11) + "    ";
}

std::string real_min(float v) { return default_real_text(v); }

std::string number_text(int16_t v) { return std::to_string(v); }
std::string number_text(int32_t v) { return std::to_string(v); }
std::string number_text(float v) { return unpadded(free_field(v)); }
std::string number_text(double v) { return unpadded(free_field(v)); }

}  // namespace textio
