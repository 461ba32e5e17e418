#include "textio/free_layout.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "textio/decimal.h"
#include "textio/real_fields.h"

namespace textio {

namespace {

constexpr size_t kLineWidth = 80;
constexpr size_t kInt16Width = 7, kInt32Width = 12, kSingleWidth = 15, kDoubleWidth = 24;

// Each number's field in its fixed width.
constexpr size_t width_of(int16_t) { return kInt16Width; }
constexpr size_t width_of(int32_t) { return kInt32Width; }
constexpr size_t width_of(float) { return kSingleWidth; }
constexpr size_t width_of(double) { return kDoubleWidth; }

void append_right(std::string& out, const char* text, size_t n, size_t width) {
  if (n < width) out.append(width - n, ' ');
  out.append(text, n);
}

template <class Int>
void append_int(std::string& out, Int v, size_t width) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  append_right(out, buf, static_cast<size_t>(r.ptr - buf), width);
}

// The fixed form with `sig` significant digits (a point always written),
// right-aligned in `fixed_width` and followed by `trail` blanks, when the
// magnitude rounded to `sig` digits lies in [0.1, 10^sig); else the exponent
// form with `sig` + 1 significant digits and an exponent of `exp_digits`
// digits, right-aligned in the whole field.
void append_real(std::string& out, double v, int sig, size_t fixed_width, size_t trail, int exp_digits) {
  const size_t width = fixed_width + trail;
  if (!std::isfinite(v)) {
    const std::string name = detail::special_text(v);
    append_right(out, name.data(), name.size(), width);
    return;
  }
  const double m = std::fabs(v);
  char digits[32];
  char text[48];
  char* p = text;
  if (v < 0) *p++ = '-';
  if (m != 0) {
    const int e = detail::round_significant(m, sig, digits);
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
  // The exponent form shows one digit more, rounded afresh from the value.
  int exponent = 0;
  if (m != 0) {
    exponent = detail::round_significant(m, sig + 1, digits);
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
  append_right(out, text, static_cast<size_t>(p - text), width);
}

}  // namespace

void append_free_field(std::string& out, int16_t v) { append_int(out, v, width_of(v)); }
void append_free_field(std::string& out, int32_t v) { append_int(out, v, width_of(v)); }
void append_free_field(std::string& out, float v) { append_real(out, v, 7, 11, 4, 2); }
void append_free_field(std::string& out, double v) { append_real(out, v, 15, 19, 5, 3); }

namespace {

template <class Number>
std::string field_of(Number v) {
  std::string s;
  append_free_field(s, v);
  return s;
}

}  // namespace

std::string free_field(int16_t v) { return field_of(v); }
std::string free_field(int32_t v) { return field_of(v); }
std::string free_field(float v) { return field_of(v); }
std::string free_field(double v) { return field_of(v); }

void FreeLayout::start_number(size_t width) {
  if (col_ + width > kLineWidth) {
    text_ += '\n';
    col_ = 0;
  }
  col_ += width;
  after_text_ = false;
}

void FreeLayout::put(char c) {
  if (col_ == kLineWidth) {
    text_ += "\n ";
    col_ = 1;
  }
  text_ += c;
  ++col_;
}

template <class Number>
FreeLayout& FreeLayout::add_number(Number v) {
  start_number(width_of(v));
  append_free_field(text_, v);
  return *this;
}

FreeLayout& FreeLayout::add(int16_t v) { return add_number(v); }
FreeLayout& FreeLayout::add(int32_t v) { return add_number(v); }
FreeLayout& FreeLayout::add(float v) { return add_number(v); }
FreeLayout& FreeLayout::add(double v) { return add_number(v); }

FreeLayout& FreeLayout::add(std::string_view text) {
  bool blank = !after_text_;
  // A text that overruns the line by more than one character moves on whole
  // to the next line; one that overruns by a single character fills the line
  // and only its last character moves on (a 53-character label behind a
  // 27-character candidate prefix). What moves on begins each line after one
  // blank, 79 characters at most a line.
  if (col_ + (blank ? 1 : 0) + text.size() > kLineWidth + 1 && col_ > 0) {
    text_ += '\n';
    col_ = 0;
    blank = true;
  }
  if (blank) put(' ');
  for (char c : text) put(c);
  after_text_ = true;
  return *this;
}

std::vector<std::string> FreeLayout::lines() const {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end = text_.find('\n'); end != std::string::npos; end = text_.find('\n', start)) {
    out.push_back(text_.substr(start, end - start));
    start = end + 1;
  }
  out.push_back(text_.substr(start));
  return out;
}

}  // namespace textio
