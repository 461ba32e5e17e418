// Clear messages for a data file that the free-format reads cannot finish.
//
// The text layer's own errors say what it met and where it stopped; a blank
// line among the records, or a record short of fields, shows up only later, as
// an end of file or as a conversion error on the next line. These helpers name
// the line the user has to mend (file and line number) and keep the text
// layer's message after it. They run on the error path only.
#pragma once
#include <cstdint>
#include <string>

#include "textio/line_source.h"
#include "textio/text_error.h"

namespace tavro {

// The header read found no value: a file that is empty or holds only blank
// lines gets a message saying so; any other failure is returned unchanged.
textio::TextError header_error(const textio::TextError& e, const std::string& path);

// A record read failed. `record` is its number, `fields` how many values it
// needs, `fields_named` their names for the message. `suspect_line` is the
// first line (1-based) that a read had to pass over or continue from: a
// blank or short line; 0 when no earlier read met one, and then the line on
// which the failing read began is examined.
textio::TextError record_error(const textio::TextError& e, const std::string& path, int32_t record, int fields,
                               const char* fields_named, long suspect_line, long record_start_line);

}  // namespace tavro
