#include "textio/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace textio::detail {

namespace {

// A double's exact decimal expansion has at most 767 significant digits, so
// this many always show it whole.
constexpr int kExactPrecision = 1100;
// Digits shown beyond the last one kept: enough to settle nearly every
// rounding without the exact expansion, which is needed only when the shown
// digits sit exactly on a tie.
constexpr int kGuardDigits = 8;

// The magnitude in `precision` + 1 significant digits (correctly rounded), with
// the exponent of the first digit.
Decimal expand(double magnitude, int precision) {
  std::string buf(static_cast<size_t>(precision) + 32, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::scientific, precision);
  buf.resize(static_cast<size_t>(res.ptr - buf.data()));
  Decimal d;
  size_t e = buf.find('e');
  d.digits.reserve(static_cast<size_t>(precision) + 1);
  d.digits.push_back(buf[0]);
  if (precision > 0) d.digits.append(buf, 2, e - 2);
  d.exp10 = std::atoi(buf.c_str() + e + 1);
  return d;
}

// Whether the shown digits from `keep` on read 5 followed by zeros only: then
// the shown digits cannot tell a tie from a value just below or above it.
bool on_tie(const Decimal& d, size_t keep) {
  if (keep >= d.digits.size() || d.digits[keep] != '5') return false;
  for (size_t i = keep + 1; i < d.digits.size(); ++i)
    if (d.digits[i] != '0') return false;
  return true;
}

// Cuts d to `keep` digits, rounding half away from zero on the digits shown.
void cut_rounded(Decimal& d, size_t keep) {
  bool up = keep < d.digits.size() && d.digits[keep] >= '5';
  d.digits.resize(keep, '0');
  if (!up) return;
  size_t i = keep;
  while (i > 0) {
    --i;
    if (d.digits[i] != '9') {
      ++d.digits[i];
      return;
    }
    d.digits[i] = '0';
  }
  // Every digit was 9: the value rounds up to the next power of ten.
  d.digits.insert(d.digits.begin(), '1');
  d.digits.pop_back();
  ++d.exp10;
}

// The number of digits to keep of an expansion; may be 0 or below.
using KeepRule = long (*)(const Decimal&, int);

long keep_significant(const Decimal&, int count) { return count; }
long keep_decimals(const Decimal& d, int decimals) { return static_cast<long>(d.exp10) + 1 + decimals; }

Decimal round_by(double v, int n, KeepRule rule) {
  double magnitude = std::fabs(v);
  // The first digit's exponent estimated from the binary exponent; never too
  // low, and a digit or two too high only shows a guard digit more.
  int bin_exp = 0;
  std::frexp(magnitude, &bin_exp);
  Decimal estimate{"", static_cast<int>(std::floor(bin_exp * 0.30102999566398120)) + 1};
  long want = rule(estimate, n);
  long precision = want + kGuardDigits;
  if (precision < kGuardDigits) precision = kGuardDigits;
  if (precision > kExactPrecision) precision = kExactPrecision;
  Decimal d = expand(magnitude, static_cast<int>(precision));
  long keep = rule(d, n);
  if (keep >= 0 && on_tie(d, static_cast<size_t>(keep))) {
    d = expand(magnitude, kExactPrecision);
    keep = rule(d, n);
  }
  if (keep < 0) return Decimal{"", 0};
  if (keep == 0) {
    // Rounding just above the first digit: a leading zero makes that digit the one to judge.
    d.digits.insert(d.digits.begin(), '0');
    ++d.exp10;
    keep = 1;
  }
  cut_rounded(d, static_cast<size_t>(keep));
  if (d.digits[0] == '0') {
    // Rounded to zero (only through the leading zero above), or became 1 at the new place.
    if (d.digits.find_first_not_of('0') == std::string::npos) return Decimal{"", 0};
  }
  return d;
}

}  // namespace

Decimal round_significant(double v, int count) {
  if (v == 0) return Decimal{std::string(static_cast<size_t>(count), '0'), 0};
  return round_by(v, count, keep_significant);
}

Decimal round_decimals(double v, int decimals) {
  if (v == 0) return Decimal{"", 0};
  Decimal d = round_by(v, decimals, keep_decimals);
  // A carry into a new leading digit (9.996 -> 10.00) needs one more digit.
  if (!d.digits.empty()) d.digits.resize(static_cast<size_t>(keep_decimals(d, decimals)), '0');
  return d;
}

}  // namespace textio::detail
