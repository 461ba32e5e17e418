// Free-format and whole-line reads.
//
// A free-format read fills a list of items from the next lines of a source:
// values separated by blanks, tabs or a comma (with blanks or tabs around it);
// lines holding no value are passed over; a record short of values continues
// on the next line; after the last item the rest of that line is discarded.
// A slash ends the read at once (items not yet filled keep their values); an
// empty value between two commas (or before a comma that begins the read)
// leaves its item unchanged; a read of no items passes over one line. Texts may be
// quoted with apostrophes or double quotes; unquoted ones end at a blank,
// tab, comma, slash or line end; a text item keeps the value's first
// `length` characters; a doubled quote inside a quoted text stands for one,
// and a quote left open ends at the line end.
// Integers: an optional sign and digits, within the item's range. Reals: an
// optional sign, digits with an optional point, an optional exponent after
// E, e, D or d, or a signed exponent with no letter (1.0000+100, the form of
// a three-digit exponent), so every number form the system writes reads
// back; also NaN, Inf, Infinity; converted once, straight to the item's type;
// a value too small for the type reads as zero. A value that
// cannot be converted to its item's type, or an end of input before every
// item is filled, throws TextError naming what was expected, the text and
// source.where(): `cannot read a 32-bit integer from "abc" (file "cmd.txt",
// line 6)`; at the end of input, source.where_end(), the missing line:
// `end of file while reading a single-precision number (file "ped.txt", line
// 4)` after a file of three lines.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/line_source.h"

namespace textio {

// One item of a free-format read: the caller's variable and its type.
struct Item {
  enum class Kind { Text, I16, I32, F32, F64 };
  Kind kind;
  void* target;
  size_t length;  // texts only

  static Item text(std::string& s, size_t length) { return {Kind::Text, &s, length}; }
  static Item i16(int16_t& v) { return {Kind::I16, &v, 0}; }
  static Item i32(int32_t& v) { return {Kind::I32, &v, 0}; }
  static Item f32(float& v) { return {Kind::F32, &v, 0}; }
  static Item f64(double& v) { return {Kind::F64, &v, 0}; }
};

// Free-format read of `items` from the next lines of `src`.
void read_free(LineSource& src, std::initializer_list<Item> items);

// Whole-line read: the next line, cut at `length` characters (not padded;
// trailing blanks are insignificant). Throws TextError at the end of input.
std::string read_whole_line(LineSource& src, size_t length);

// Conversions of one value's text by the rules of numeric items; false when
// the text is not a number of that type (no exception). Leading and trailing
// blanks are ignored.
bool parse_i16(std::string_view text, int16_t& out);
bool parse_i32(std::string_view text, int32_t& out);
bool parse_f32(std::string_view text, float& out);
bool parse_f64(std::string_view text, double& out);

}  // namespace textio
