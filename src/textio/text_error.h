// The text layer's own error: a value that cannot be converted to its item's
// type, an end of input before a read is complete, a file that cannot be
// created or written, or memory that cannot be had. Its message says what was
// expected, the offending text and where (file and line, or the terminal).
// Nothing in the run handles it: main writes the message and exits non-zero.
#pragma once
#include <stdexcept>
#include <string>

namespace textio {

class TextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace textio
