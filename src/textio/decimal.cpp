#include "textio/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace textio::detail {

namespace {

// A double's exact decimal expansion has at most 767 significant digits, so
// this many always show it whole.
constexpr long kExactPrecision = 1100;
// Digits shown beyond the last one kept: enough to settle nearly every
// rounding without the exact expansion, which is needed only when the shown
// digits sit exactly on a tie (common: relationship values are sums of
// powers of 1/2).
constexpr long kGuardDigits = 3;

// How many digits a rounding keeps, given the exponent of the first digit;
// may be 0 or below.
struct Keep {
  int n;
  bool decimals;
  long at(int exp10) const { return decimals ? long{exp10} + 1 + n : n; }
};

// The first digit's exponent estimated from the binary exponent: never too
// low, and a digit or two too high only shows a guard digit more.
int estimated_exp10(double m) {
  int bin_exp = 0;
  std::frexp(m, &bin_exp);
  return static_cast<int>(std::floor(bin_exp * 0.30102999566398120)) + 1;
}

// Significant digits of a magnitude, held in a buffer of the caller.
struct Digits {
  const char* digits;
  long count;
  int exp10;
};

// The magnitude in `precision` + 1 significant digits (correctly rounded),
// laid out in `buf` (at least `precision` + 16 characters).
Digits expand(double m, long precision, char* buf, size_t size) {
  auto res = std::to_chars(buf, buf + size, m, std::chars_format::scientific, static_cast<int>(precision));
  // "d.ddde+xx": the exponent behind the digits, then the digits closed up.
  const char* mark = buf + 1 + (precision > 0 ? precision + 1 : 0);
  const bool negative = mark[1] == '-';
  int e = 0;
  std::from_chars(mark + 2, res.ptr, e);
  if (precision > 0) std::memmove(buf + 1, buf + 2, static_cast<size_t>(precision));
  return {buf, precision + 1, negative ? -e : e};
}

// The most digits of m's exact expansion: m = f * 2^b with f in [0.5, 1) has
// at most 17 + 0.7 * (53 - b) significant digits below 2^53 and at most 309
// above.
long exact_precision(double m) {
  int b = 0;
  std::frexp(m, &b);
  const long whole = b >= 53 ? 330 : 20 + (53L - b) * 7 / 10;
  return std::min(whole, kExactPrecision);
}

// Whether the digits from `keep` on read 5 followed by zeros only: then the
// shown digits cannot tell a tie from a value just below or above it.
bool on_tie(const Digits& d, long keep) {
  if (keep >= d.count || d.digits[keep] != '5') return false;
  for (long i = keep + 1; i < d.count; ++i)
    if (d.digits[i] != '0') return false;
  return true;
}

struct Rounded {
  int exp10;
  long kept;  // 0: the magnitude rounds to zero
};

// m > 0 rounded at the place `keep` gives; the kept digits go to `out`, which
// has room for keep.at(estimated_exp10(m)) + 1 of them.
Rounded round_magnitude(double m, Keep keep, char* out) {
  const long precision = std::clamp(keep.at(estimated_exp10(m)) - 1 + kGuardDigits, kGuardDigits, kExactPrecision);
  char small[80];
  std::vector<char> large;
  auto expand_into_buffer = [&](long p) {
    const auto size = static_cast<size_t>(p) + 16;
    if (size <= sizeof small) return expand(m, p, small, sizeof small);
    large.resize(size);
    return expand(m, p, large.data(), size);
  };
  Digits d = expand_into_buffer(precision);
  long k = keep.at(d.exp10);
  if (k >= 0 && on_tie(d, k)) {
    d = expand_into_buffer(exact_precision(m));
    k = keep.at(d.exp10);
  }
  if (k < 0) return {0, 0};
  if (k == 0) {
    // Rounding just above the first digit: 5 or more there makes the next place 1.
    if (d.digits[0] < '5') return {0, 0};
    out[0] = '1';
    return {d.exp10 + 1, 1};
  }
  const long shown = std::min(k, d.count);
  std::memcpy(out, d.digits, static_cast<size_t>(shown));
  std::memset(out + shown, '0', static_cast<size_t>(k - shown));
  if (k >= d.count || d.digits[k] < '5') return {d.exp10, k};
  for (long i = k - 1; i >= 0; --i) {
    if (out[i] != '9') {
      ++out[i];
      return {d.exp10, k};
    }
    out[i] = '0';
  }
  // Every digit was 9: the value rounds up to the next power of ten.
  out[0] = '1';
  return {d.exp10 + 1, k};
}

}  // namespace

int round_significant(double m, int count, char* out) { return round_magnitude(m, Keep{count, false}, out).exp10; }

Decimal round_significant(double v, int count) {
  Decimal d{std::string(static_cast<size_t>(count), '0'), 0};
  if (v != 0) d.exp10 = round_significant(std::fabs(v), count, d.digits.data());
  return d;
}

Decimal round_decimals(double v, int decimals) {
  if (v == 0) return Decimal{"", 0};
  const double m = std::fabs(v);
  const Keep keep{decimals, true};
  std::string digits(static_cast<size_t>(std::max(keep.at(estimated_exp10(m)), 0L)) + 1, '0');
  const Rounded r = round_magnitude(m, keep, digits.data());
  if (r.kept == 0) return Decimal{"", 0};
  // A carry into a new leading digit (9.996 -> 10.00) needs one more digit.
  digits.resize(static_cast<size_t>(keep.at(r.exp10)), '0');
  return Decimal{digits, r.exp10};
}

}  // namespace textio::detail
