/*
 * Blank-padded text helpers: pad cuts and then fills with blanks, cut only cuts, and same_text
 * ignores trailing blanks on both sides.
 */
#include "textio/text.h"

namespace textio {

std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

std::string pad(std::string_view s, size_t length) {
  std::string out(s.substr(0, length));
  out.resize(length, ' ');
  return out;
}

std::string cut(std::string_view s, size_t length) { return std::string(s.substr(0, length)); }

bool same_text(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

}  // namespace textio
