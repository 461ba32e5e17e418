// Fixed-length texts. The system's texts behave as blank-padded to their
// length; they are held as std::string cut at that length, and every use
// that needs "without trailing blanks" calls rtrim.
#pragma once
#include <string>
#include <string_view>

namespace textio {

// The text without its trailing blanks.
std::string rtrim(std::string_view s);
// The same as a view into `s`, for the hot paths (identifiers of millions of records).
inline std::string_view rtrim_view(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
// The text cut at `length` characters, or padded with blanks to it.
std::string pad(std::string_view s, size_t length);
// The text cut at `length` characters (no padding).
std::string cut(std::string_view s, size_t length);
// Equality of blank-padded texts: trailing blanks never matter, leading ones do.
bool same_text(std::string_view a, std::string_view b);

}  // namespace textio
