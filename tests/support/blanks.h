// Expected texts in tests are written with "_" for each blank, so that
// fields and widths can be counted on the page.
#pragma once
#include <string>

namespace testing_support {

inline std::string underscores_as_blanks(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

}  // namespace testing_support
