/*
 * Finds records in a solver log by their first free-format value. first_value takes that value
 * from one record. find_key scans forward with it and steps back onto the match, so the caller's
 * next read starts on the key record itself.
 */
#include "tavro/cone_results_parts.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {

bool first_value(std::string_view record, std::string& value) {
  value.clear();
  size_t i = 0;
  while (i < record.size() && (record[i] == ' ' || record[i] == '\t')) ++i;
  if (i == record.size()) return false;
  const char c = record[i];
  if (c == '\'' || c == '"') {
    const size_t close = record.find(c, i + 1);
    // An unclosed quote takes the rest of the record as the value.
    value = std::string(record.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    return true;
  }
  // A leading comma or slash gives an empty first value, which matches no key.
  const size_t end = record.find_first_of(" \t,/", i);
  value = std::string(record.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
  return true;
}

void find_key(textio::LineSource& src, const std::string& key) {
  const long start = src.line_number();
  std::string record;
  std::string value;
  while (src.next_line(record)) {
    // Blank records give no value and are passed over without a comparison.
    if (!first_value(record, value)) continue;
    if (textio::same_text(value, key)) {
      src.backspace();
      return;
    }
  }
  throw textio::TextError("no record beginning with \"" + key + "\" after line " + std::to_string(start) + ": " +
                          src.where());
}

}  // namespace tavro
