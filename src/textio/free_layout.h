// The free layout of unformatted writes.
//
// A 32-bit integer takes 12 characters, a 16-bit one 7, a single 15, a double
// 24 (see the field functions). Numbers follow one another directly; a text
// after a number is preceded by one blank; a text that begins the write is
// preceded by one blank; texts follow texts directly. Lines hold at most 80
// characters: a number that does not fit starts the next line; a text that
// does not fit moves to the next line after one blank; a text longer than a
// line is split over as many lines as it needs, each begun with one blank.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

// The field of one value in the free layout.
std::string free_field(int16_t v);
std::string free_field(int32_t v);
std::string free_field(float v);
std::string free_field(double v);

class FreeLayout {
 public:
  FreeLayout& add(int16_t v);
  FreeLayout& add(int32_t v);
  FreeLayout& add(float v);
  FreeLayout& add(double v);
  FreeLayout& add(std::string_view text);
  // The lines of the write, without line ends.
  std::vector<std::string> lines() const;

 private:
  struct Value {
    bool is_text;
    std::string s;
  };
  std::vector<Value> values_;
};

}  // namespace textio
