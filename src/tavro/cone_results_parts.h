// The pieces of reading the cone solver's results (cone_results.cpp), exposed
// for their tests.
//
//   first_value  the first value of a record by the free-format rules: the text
//                up to the first blank, tab, comma or slash (or within quotes);
//                false for a record that holds no value
//   find_key     reads records of `src` until one whose first value is exactly
//                `key` (case and all) and steps back onto it, so the next read
//                takes that record again; throws TextError at the end of input
#pragma once
#include <string>
#include <string_view>

#include "textio/line_source.h"

namespace tavro {

bool first_value(std::string_view record, std::string& value);
void find_key(textio::LineSource& src, const std::string& key);

}  // namespace tavro
