// Free-layout fields and lines of the mixed-integer problem file, formatted
// directly (no streams, no allocation per field) because the matrix part can
// run to tens of millions of lines.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// Decimal exponent of |v| once rounded to `digits` significant digits.
template <typename T>
int rounded_exponent(T m, int digits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, digits - 1);
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)));
  return exponent_of(e, r.ptr);
}

// Infinities and not-a-numbers have no digits: their name, right-aligned.
bool append_non_finite(std::string& out, double v, size_t width) {
  if (std::isfinite(v)) return false;
  const char* name = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  append_right(out, name, std::strlen(name), width);
  return true;
}

// The fixed form with `sig` significant digits (a point always written), or
// the exponent form with `sig` + 1 significant digits and an exponent of
// `exp_digits` digits; which one depends on the magnitude rounded to `sig`
// digits being in [0.1, 10^sig).
template <typename T>
void append_real(std::string& out, T v, int sig, size_t fixed_width, size_t trail, size_t exp_width,
                 int exp_digits) {
  char buf[64];
  const T m = std::fabs(v);
  const int e = m != 0 ? rounded_exponent(m, sig) : -100;
  if (e >= -1 && e < sig) {
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, sig - 1 - e);
    if (sig - 1 - e == 0) *r.ptr++ = '.';
    append_right(out, buf, static_cast<size_t>(r.ptr - buf), fixed_width);
    out.append(trail, ' ');
    return;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig);
  char* mark = static_cast<char*>(std::memchr(buf, 'e', static_cast<size_t>(r.ptr - buf)));
  const int exponent = exponent_of(mark, r.ptr);
  char* p = mark;
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  int a = std::abs(exponent);
  for (int d = exp_digits - 1; d >= 0; --d) {
    p[d] = static_cast<char>('0' + a % 10);
    a /= 10;
  }
  p += exp_digits;
  append_right(out, buf, static_cast<size_t>(p - buf), exp_width);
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
  // Relationship values repeat a great deal (1, 0.5, 0.25, ...): a small
  // direct-mapped cache of formatted elements saves most of the formatting.
  struct Slot {
    uint64_t bits = 0;
    bool used = false;
    std::array<char, 24> text{};
  };
  std::vector<Slot> cache(4096);
  constexpr size_t kChunk = size_t{1} << 22;
  std::string buf;
  buf.reserve(kChunk + 4096);
  std::string row_field, field;

  auto flush = [&] {
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    if (!out) throw textio::TextError("cannot write file \"" + file + "\"");
    buf.clear();
  };

  for (int32_t i = 1; i <= n; ++i) {
    row_field.clear();
    append_free_int(row_field, i);
    const double* row = &storage::A(i, i);  // row i is contiguous from column i on
    for (int32_t j = i; j <= n; ++j) {
      const double a = row[j - i];
      if (!(a > 0 || a < 0)) continue;
      buf += row_field;
      append_free_int(buf, j);
      uint64_t bits;
      std::memcpy(&bits, &a, sizeof bits);
      Slot& s = cache[(bits * 0x9E3779B97F4A7C15ULL) >> 52];
      if (!s.used || s.bits != bits) {
        field.clear();
        append_free_real(field, a);
        s.used = true;
        s.bits = bits;
        std::memcpy(s.text.data(), field.data(), 24);
      }
      buf.append(s.text.data(), 24);
      buf += '\n';
    }
    if (buf.size() >= kChunk) flush();
  }
  flush();
}

}  // namespace tavro
