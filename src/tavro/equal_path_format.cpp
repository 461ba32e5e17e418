// Free-layout fields and lines of the mixed-integer problem file, formatted
// directly (no streams, no allocation per field) because the matrix part can
// run to tens of millions of lines.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/allocatable_storage.h"
#include "tavro/equal_path.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

constexpr size_t kLineLength = 80;

void append_right(std::string& out, const char* text, size_t n, size_t width) {
  if (n < width) out.append(width - n, ' ');
  out.append(text, n);
}

// The exponent of a scientific text from to_chars ("d.ddde+xx"), which
// ends at `end` (not terminated).
int exponent_of(const char* mark, const char* end) {
  const bool negative = mark[1] == '-';
  int e = 0;
  std::from_chars(mark + 2, end, e);
  return negative ? -e : e;
}

// The significant digits of a positive value in scientific form with
// `precision` decimals, correctly rounded; returns the decimal exponent.
int expand(double m, int precision, char* digits, char* buf, size_t size) {
  auto r = std::to_chars(buf, buf + size, m, std::chars_format::scientific, precision);
  const char* mark = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)));
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, static_cast<size_t>(precision));
  return exponent_of(mark, r.ptr);
}

// The first `count` significant digits of m > 0, rounded to nearest with
// ties away from zero on the exact binary value, as the text layer rounds.
// A few guard digits settle nearly every case; only digits that read as an
// exact half need the value's whole expansion (ties are common: relationship
// values are sums of powers of 1/2). Returns the exponent of the
// first digit.
int round_digits(double m, int count, char* out) {
  constexpr int kGuard = 3;
  char buf[64], digits[48];
  int e = expand(m, count - 1 + kGuard, digits, buf, sizeof buf);
  bool half = digits[count] == '5';
  for (int k = count + 1; half && k < count + kGuard; ++k) half = digits[k] == '0';
  bool up = digits[count] >= '5';
  if (half) {
    // m = f * 2^b with f in [0.5, 1): its exact expansion has at most
    // 17 + 0.7 * (53 - b) significant digits (767 at most for any double).
    int b = 0;
    std::frexp(m, &b);
    const int whole = b >= 53 ? 330 : 20 + (53 - b) * 7 / 10;
    const int precision = whole < 1100 ? whole : 1100;
    std::vector<char> wide(static_cast<size_t>(precision) + 16), exact(static_cast<size_t>(precision) + 1);
    e = expand(m, precision, exact.data(), wide.data(), wide.size());
    up = exact[static_cast<size_t>(count)] >= '5';
    std::memcpy(digits, exact.data(), static_cast<size_t>(count));
  }
  std::memcpy(out, digits, static_cast<size_t>(count));
  if (!up) return e;
  for (int k = count - 1; k >= 0; --k) {
    if (out[k] != '9') {
      ++out[k];
      return e;
    }
    out[k] = '0';
  }
  out[0] = '1';  // all nines: the next power of ten
  return e + 1;
}

// Infinities and not-a-numbers have no digits: their name, right-aligned.
bool append_non_finite(std::string& out, double v, size_t width) {
  if (std::isfinite(v)) return false;
  const char* name = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  append_right(out, name, std::strlen(name), width);
  return true;
}

// The fixed form with `sig` significant digits (a point always written)
// when the magnitude rounded to `sig` digits lies in [0.1, 10^sig); else the
// exponent form with `sig` + 1 significant digits and an exponent of
// `exp_digits` digits (zero included).
void append_real(std::string& out, double v, int sig, size_t fixed_width, size_t trail, size_t exp_width,
                 int exp_digits) {
  const double m = std::fabs(v);
  char digits[32];
  char text[48];
  char* p = text;
  if (v < 0) *p++ = '-';
  if (m != 0) {
    const int e = round_digits(m, sig, digits);
    if (e >= -1 && e < sig) {
      if (e < 0) {
        *p++ = '0';
        *p++ = '.';
        std::memcpy(p, digits, static_cast<size_t>(sig));
        p += sig;
      } else {
        std::memcpy(p, digits, static_cast<size_t>(e + 1));
        p += e + 1;
        *p++ = '.';
        std::memcpy(p, digits + e + 1, static_cast<size_t>(sig - 1 - e));
        p += sig - 1 - e;
      }
      append_right(out, text, static_cast<size_t>(p - text), fixed_width);
      out.append(trail, ' ');
      return;
    }
  }
  int exponent = 0;
  if (m != 0) {
    exponent = round_digits(m, sig + 1, digits);
  } else {
    std::memset(digits, '0', static_cast<size_t>(sig + 1));
  }
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, static_cast<size_t>(sig));
  p += sig;
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  int a = std::abs(exponent);
  for (int k = exp_digits - 1; k >= 0; --k) {
    p[k] = static_cast<char>('0' + a % 10);
    a /= 10;
  }
  p += exp_digits;
  append_right(out, text, static_cast<size_t>(p - text), exp_width);
}

}  // namespace

void append_free_int(std::string& out, int32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  append_right(out, buf, static_cast<size_t>(r.ptr - buf), 12);
}

void append_free_real(std::string& out, float v) {
  if (append_non_finite(out, v, 15)) return;
  append_real(out, v, 7, 11, 4, 15, 2);
}

void append_free_real(std::string& out, double v) {
  if (append_non_finite(out, v, 24)) return;
  append_real(out, v, 15, 19, 5, 24, 3);
}

size_t append_free_text(std::string& out, size_t col, std::string_view text) {
  // A text that would overrun the line even without its separator starts on
  // the next line; one that overruns only by the separator starts here and
  // spills its last character (the writer checks the fit before the blank).
  if (col > 0 && col + text.size() > kLineLength) {
    out += '\n';
    col = 0;
  }
  out += ' ';
  ++col;
  for (char c : text) {
    if (col == kLineLength) {
      out += "\n ";
      col = 1;
    }
    out += c;
    ++col;
  }
  return col;
}

void append_candidate_line(std::string& out, int32_t record, float ebv, std::string_view family) {
  append_free_int(out, record);
  append_free_real(out, ebv);
  append_free_text(out, 12 + 15, family);
  out += '\n';
}

void append_matrix_line(std::string& out, int32_t row, int32_t col, double a) {
  append_free_int(out, row);
  append_free_int(out, col);
  append_free_real(out, a);
  out += '\n';
}

void write_matrix_lines(std::ostream& out, int32_t n, const std::string& file) {
  // Relationship values repeat a great deal (1, 0.5, 0.25, ...): a
  // direct-mapped cache of formatted elements saves most of the formatting,
  // and the index fields are formatted once each. Lines are laid into a raw
  // buffer that is written in large chunks.
  struct Slot {
    uint64_t bits = 0;
    bool used = false;
    std::array<char, 24> text{};
  };
  constexpr size_t kIndex = 12, kValue = 24, kLine = 2 * kIndex + kValue + 1;
  std::vector<Slot> cache(size_t{1} << 14);
  std::string index_fields;
  index_fields.reserve(static_cast<size_t>(n > 0 ? n : 0) * kIndex);
  for (int32_t i = 1; i <= n; ++i) append_free_int(index_fields, i);

  constexpr size_t kChunk = size_t{1} << 22;
  std::vector<char> buf(kChunk);
  size_t used = 0;
  std::string field;

  auto flush = [&] {
    out.write(buf.data(), static_cast<std::streamsize>(used));
    if (!out) throw textio::TextError("cannot write file \"" + file + "\"");
    used = 0;
  };

  for (int32_t i = 1; i <= n; ++i) {
    const char* row_field = index_fields.data() + static_cast<size_t>(i - 1) * kIndex;
    const double* row = &storage::A(i, i);  // row i is contiguous from column i on
    for (int32_t j = i; j <= n; ++j) {
      const double a = row[j - i];
      if (!(a > 0 || a < 0)) continue;
      uint64_t bits;
      std::memcpy(&bits, &a, sizeof bits);
      Slot& s = cache[(bits * 0x9E3779B97F4A7C15ULL) >> 50];
      if (!s.used || s.bits != bits) {
        field.clear();
        append_free_real(field, a);
        s.used = true;
        s.bits = bits;
        std::memcpy(s.text.data(), field.data(), kValue);
      }
      if (used + kLine > buf.size()) flush();
      char* p = buf.data() + used;
      std::memcpy(p, row_field, kIndex);
      std::memcpy(p + kIndex, index_fields.data() + static_cast<size_t>(j - 1) * kIndex, kIndex);
      std::memcpy(p + 2 * kIndex, s.text.data(), kValue);
      p[kLine - 1] = '\n';
      used += kLine;
    }
  }
  flush();
}

}  // namespace tavro
