#include "textio/free_layout.h"

namespace textio {

// Placeholders until the free layout lands.
std::string free_field(int16_t v) { return std::to_string(v); }
std::string free_field(int32_t v) { return std::to_string(v); }
std::string free_field(float v) { return std::to_string(v); }
std::string free_field(double v) { return std::to_string(v); }

FreeLayout& FreeLayout::add(int16_t v) { values_.push_back({false, free_field(v)}); return *this; }
FreeLayout& FreeLayout::add(int32_t v) { values_.push_back({false, free_field(v)}); return *this; }
FreeLayout& FreeLayout::add(float v) { values_.push_back({false, free_field(v)}); return *this; }
FreeLayout& FreeLayout::add(double v) { values_.push_back({false, free_field(v)}); return *this; }
FreeLayout& FreeLayout::add(std::string_view text) { values_.push_back({true, std::string(text)}); return *this; }

std::vector<std::string> FreeLayout::lines() const {
  std::string line;
  for (const auto& v : values_) line += (v.is_text ? " " : "") + v.s;
  return {line};
}

}  // namespace textio
