#include "textio/free_layout.h"

#include "textio/real_fields.h"

namespace textio {

namespace {

constexpr size_t kLineWidth = 80;

// A real's field: the fixed notation right-aligned in `fixed_width` and
// followed by `trail` blanks, the exponent form (or a special value)
// right-aligned in the whole width.
std::string real_field(const std::string& text, size_t fixed_width, size_t trail) {
  bool fixed = text.find('E') == std::string::npos && text.find_first_of("0123456789") != std::string::npos;
  if (!fixed) return detail::right(text, fixed_width + trail);
  return detail::right(text, fixed_width) + std::string(trail, ' ');
}

// One blank, then `s`: the start of a line that a text moved on to.
std::string blank_then(std::string_view s) {
  std::string out(1, ' ');
  out.append(s);
  return out;
}

}  // namespace

std::string free_field(int16_t v) { return detail::right(std::to_string(v), 7); }
std::string free_field(int32_t v) { return detail::right(std::to_string(v), 12); }
std::string free_field(float v) { return real_field(detail::free_real_text(v), 11, 4); }
std::string free_field(double v) { return real_field(detail::free_real_text(v), 19, 5); }

FreeLayout& FreeLayout::add(int16_t v) {
  values_.push_back({false, free_field(v)});
  return *this;
}
FreeLayout& FreeLayout::add(int32_t v) {
  values_.push_back({false, free_field(v)});
  return *this;
}
FreeLayout& FreeLayout::add(float v) {
  values_.push_back({false, free_field(v)});
  return *this;
}
FreeLayout& FreeLayout::add(double v) {
  values_.push_back({false, free_field(v)});
  return *this;
}
FreeLayout& FreeLayout::add(std::string_view text) {
  values_.push_back({true, std::string(text)});
  return *this;
}

std::vector<std::string> FreeLayout::lines() const {
  std::vector<std::string> out;
  std::string line;
  bool after_text = false;
  for (const Value& v : values_) {
    if (!v.is_text) {
      if (line.size() + v.s.size() > kLineWidth) {
        out.push_back(line);
        line.clear();
      }
      line += v.s;
      after_text = false;
      continue;
    }
    std::string piece = after_text ? std::string() : std::string(1, ' ');
    piece += v.s;
    after_text = true;
    size_t end = line.size() + piece.size();
    if (end <= kLineWidth) {
      line += piece;
      continue;
    }
    std::string_view rest;
    if (end == kLineWidth + 1) {
      // One character too many: the line is filled and only the last character
      // moves on (a 53-character label behind a 27-character candidate prefix).
      size_t room = kLineWidth - line.size();
      line.append(piece, 0, room);
      rest = std::string_view(piece).substr(room);
    } else {
      rest = v.s;
    }
    if (!line.empty()) out.push_back(line);
    // What moves on begins each line after one blank, 79 characters at most a line.
    while (rest.size() + 1 > kLineWidth) {
      out.push_back(blank_then(rest.substr(0, kLineWidth - 1)));
      rest.remove_prefix(kLineWidth - 1);
    }
    line = blank_then(rest);
  }
  out.push_back(line);
  return out;
}

}  // namespace textio
