/*
 * Reads the solver's integer status from the first record of the status file. The non-blank
 * characters in positions 12 to 18 are joined and parsed, so "-  3" reads as -3, and an empty or
 * short field reads as 0. A field that is not a whole number within int16_t range throws
 * TextError, as do a file that cannot be opened and one with no record.
 */
#include <charconv>
#include <fstream>
#include <limits>

#include "tavro/cone_runs_parts.h"
#include "textio/line_source.h"
#include "textio/text_error.h"

namespace tavro {

int16_t read_status_record(const std::string& path) {
  textio::FileSource src(path);
  if (!src.is_open()) throw textio::TextError("cannot open the SOCP status file \"" + path + "\"");
  std::string record;
  if (!src.next_line(record)) throw textio::TextError("end of file reading the SOCP status record: " + src.where());
  // Characters 12 to 18 hold the code; blanks there do not count.
  std::string digits;
  for (size_t i = 11; i < 18 && i < record.size(); ++i)
    if (record[i] != ' ') digits += record[i];
  if (digits.empty()) return 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // from_chars takes no leading plus, so it is stepped over; a lone plus leaves first equal to
  // last and is refused.
  if (*first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last || value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max())
    throw textio::TextError("the SOCP status code \"" + record.substr(11, 7) + "\" is not an integer: " + src.where());
  return static_cast<int16_t>(value);
}

}  // namespace tavro
