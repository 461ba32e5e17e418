#include "textio/free_read.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "textio/text_error.h"

namespace textio {

namespace {

const char* kind_name(Item::Kind kind) {
  switch (kind) {
    case Item::Kind::Text:
      return "a text";
    case Item::Kind::I16:
      return "a 16-bit integer";
    case Item::Kind::I32:
      return "a 32-bit integer";
    case Item::Kind::F32:
      return "a single-precision number";
    case Item::Kind::F64:
      return "a double-precision number";
  }
  return "a value";
}

std::string_view trim_blanks(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Removes a leading sign from `s`; whether it was a minus.
bool take_sign(std::string_view& s) {
  if (s.empty() || (s[0] != '+' && s[0] != '-')) return false;
  const bool negative = s[0] == '-';
  s.remove_prefix(1);
  return negative;
}

// Optional sign and digits only, within the type's range.
template <typename Int>
bool parse_integer(std::string_view text, Int& out) {
  std::string_view s = trim_blanks(text);
  const bool negative = take_sign(s);
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  // Accumulated as a negative number, so the type's minimum fits too.
  int64_t acc = 0;
  constexpr int64_t kLow = static_cast<int64_t>(std::numeric_limits<Int>::min());
  for (char c : s) {
    acc = acc * 10 - (c - '0');
    if (acc < kLow) return false;
  }
  if (!negative) {
    if (acc < -static_cast<int64_t>(std::numeric_limits<Int>::max())) return false;
    acc = -acc;
  }
  out = static_cast<Int>(acc);
  return true;
}

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

// A real as written in data: sign, digits with an optional point (at least one
// digit), an optional exponent E, e, D or d with optional sign and digits, or
// a sign and digits alone; or NaN, Inf, Infinity in any case. The text is rewritten into the form that
// from_chars takes, so the value is rounded once, straight to the item's type.
// The rounding of the coarsest number form that the system writes (five
// significant digits), relative to the value.
constexpr long double kLargestRounding = 5e-5L;

template <typename Real>
bool parse_real(std::string_view text, Real& out) {
  std::string_view s = trim_blanks(text);
  const bool negative = take_sign(s);
  if (equals_nocase(s, "nan")) {
    out = std::numeric_limits<Real>::quiet_NaN();
    return true;
  }
  if (equals_nocase(s, "inf") || equals_nocase(s, "infinity")) {
    out = negative ? -std::numeric_limits<Real>::infinity() : std::numeric_limits<Real>::infinity();
    return true;
  }
  std::string norm;
  norm.reserve(s.size() + 1);
  if (negative) norm += '-';
  size_t i = 0;
  size_t mantissa_digits = 0;
  while (i < s.size() && is_digit(s[i])) norm += s[i++], ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    while (i < s.size() && is_digit(s[i])) norm += s[i++], ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  const bool letter = i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D');
  // A three-digit exponent is written without its letter (1.0000+100), so a
  // sign straight after the mantissa begins an exponent too.
  const bool sign_only = i < s.size() && (s[i] == '+' || s[i] == '-');
  if (letter || sign_only) {
    norm += 'e';
    if (letter) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) norm += s[i++];
    size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) norm += s[i++], ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != s.size()) return false;
  Real value{};
  auto [ptr, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), value);
  if (ptr != norm.data() + norm.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small for the type reads as zero. Too large is an error, except
    // for the type's largest value written with five significant digits and
    // rounded up past it (1.7977+308): that is the largest value.
    long double wide = 0;
    auto r = std::from_chars(norm.data(), norm.data() + norm.size(), wide);
    if (r.ec != std::errc()) return false;
    const long double largest = std::numeric_limits<Real>::max();
    if (std::fabs(wide) < 1.0L) {
      value = negative ? -Real(0) : Real(0);
    } else if (std::fabs(wide) <= largest * (1.0L + kLargestRounding)) {
      value = negative ? -std::numeric_limits<Real>::max() : std::numeric_limits<Real>::max();
    } else {
      return false;
    }
  } else if (ec != std::errc()) {
    return false;
  }
  out = value;
  return true;
}

// Walks the lines of one free-format read.
class Reader {
 public:
  explicit Reader(LineSource& src) : src_(src) {}

  enum class Next { Value, Null, Slash };

  // Moves to the next value, reading on into further lines; throws at the end
  // of input, naming what `kind` was being read.
  Next advance(Item::Kind kind) {
    for (;;) {
      if (!have_line_ || pos_ >= line_.size()) {
        if (!src_.next_line(line_)) {
          throw TextError(std::string("end of file while reading ") + kind_name(kind) + " (" + src_.where_end() + ")");
        }
        have_line_ = true;
        pos_ = 0;
        continue;
      }
      char c = line_[pos_];
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == ',') {
        ++pos_;
        // A comma right after the start or after another comma stands for an empty value.
        if (comma_is_null_) return Next::Null;
        comma_is_null_ = true;
      } else if (c == '/') {
        return Next::Slash;
      } else {
        return Next::Value;
      }
    }
  }

  // The value at the current position. `raw` is its text as written (for
  // messages and numbers), `text` its content with quotes resolved.
  void take(std::string& raw, std::string& text) {
    size_t start = pos_;
    text.clear();
    char q = line_[pos_];
    if (q == '\'' || q == '"') {
      ++pos_;
      while (pos_ < line_.size()) {
        char c = line_[pos_++];
        if (c != q) {
          text += c;
        } else if (pos_ < line_.size() && line_[pos_] == q) {
          text += q;  // a doubled quote stands for one
          ++pos_;
        } else {
          break;
        }
      }
      // Anything stuck to the closing quote belongs to no value.
      while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
    } else {
      while (pos_ < line_.size() && !ends_value(line_[pos_])) text += line_[pos_++];
    }
    raw.assign(line_, start, pos_ - start);
    comma_is_null_ = false;
  }

  std::string where() const { return src_.where(); }

  // An item list without items still consumes one line.
  void skip_line() {
    if (!src_.next_line(line_)) throw TextError("end of file while reading a line (" + src_.where_end() + ")");
  }

 private:
  static bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

  LineSource& src_;
  std::string line_;
  size_t pos_ = 0;
  bool have_line_ = false;
  bool comma_is_null_ = true;
};

[[noreturn]] void conversion_error(const Item& item, const std::string& raw, const Reader& r) {
  throw TextError(std::string("cannot read ") + kind_name(item.kind) + " from \"" + raw + "\" (" + r.where() + ")");
}

void assign(const Item& item, const std::string& raw, const std::string& text, const Reader& r) {
  bool ok = true;
  switch (item.kind) {
    case Item::Kind::Text:
      *static_cast<std::string*>(item.target) = text.substr(0, item.length);
      return;
    case Item::Kind::I16:
      ok = parse_i16(raw, *static_cast<int16_t*>(item.target));
      break;
    case Item::Kind::I32:
      ok = parse_i32(raw, *static_cast<int32_t*>(item.target));
      break;
    case Item::Kind::F32:
      ok = parse_f32(raw, *static_cast<float*>(item.target));
      break;
    case Item::Kind::F64:
      ok = parse_f64(raw, *static_cast<double*>(item.target));
      break;
  }
  if (!ok) conversion_error(item, raw, r);
}

}  // namespace

void read_free(LineSource& src, std::initializer_list<Item> items) {
  Reader reader(src);
  if (items.size() == 0) {
    reader.skip_line();
    return;
  }
  std::string raw, text;
  for (const Item& item : items) {
    switch (reader.advance(item.kind)) {
      case Reader::Next::Slash:
        return;
      case Reader::Next::Null:
        continue;
      case Reader::Next::Value:
        reader.take(raw, text);
        assign(item, raw, text, reader);
        break;
    }
  }
}

std::string read_whole_line(LineSource& src, size_t length) {
  std::string line;
  if (!src.next_line(line)) throw TextError("end of file while reading a line (" + src.where_end() + ")");
  if (line.size() > length) line.resize(length);
  return line;
}

bool parse_i16(std::string_view text, int16_t& out) { return parse_integer(text, out); }
bool parse_i32(std::string_view text, int32_t& out) { return parse_integer(text, out); }
bool parse_f32(std::string_view text, float& out) { return parse_real(text, out); }
bool parse_f64(std::string_view text, double& out) { return parse_real(text, out); }

}  // namespace textio
