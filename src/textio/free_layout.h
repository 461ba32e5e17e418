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

// The field of one value in the free layout, appended to `out` without
// streams or allocation (the problem files hold millions of them).
//
// Integers are right-aligned. A real shows its significant digits (7 for a
// single, 15 for a double) in fixed notation, "0" before the point below 1,
// right-aligned in 11 (19) characters and followed by 4 (5) blanks, when the
// magnitude so rounded lies from 0.1 up to below 10^7 (10^15); else one digit
// more in the exponent form d.dddddddE+xx (d.dddddddddddddddE+xxx),
// right-aligned in the whole field; zero takes the exponent form. Not-a-number
// and infinity are written "NaN", "Infinity", "-Infinity", right-aligned.
void append_free_field(std::string& out, int16_t v);
void append_free_field(std::string& out, int32_t v);
void append_free_field(std::string& out, float v);
void append_free_field(std::string& out, double v);

// The field of one value in the free layout.
std::string free_field(int16_t v);
std::string free_field(int32_t v);
std::string free_field(float v);
std::string free_field(double v);

// One write: values laid out as they are added.
class FreeLayout {
 public:
  FreeLayout& add(int16_t v);
  FreeLayout& add(int32_t v);
  FreeLayout& add(float v);
  FreeLayout& add(double v);
  FreeLayout& add(std::string_view text);
  // The lines of the write, without line ends.
  std::vector<std::string> lines() const;
  // The lines joined by line ends, without one after the last.
  const std::string& text() const { return text_; }

 private:
  template <class Number>
  FreeLayout& add_number(Number v);
  // Starts a number of `width` characters, on the next line when it does not fit.
  void start_number(size_t width);
  // One character of a text; a full line continues on the next after one blank.
  void put(char c);

  std::string text_;
  size_t col_ = 0;
  bool after_text_ = false;
};

}  // namespace textio
