// The program's console attached to a text of typed input and a captured
// screen, for the length of one test.
#pragma once
#include <sstream>
#include <string>

#include "platform/console.h"

namespace testing_support {

class CapturedConsole {
 public:
  explicit CapturedConsole(const std::string& typed = "");
  ~CapturedConsole();
  platform::Console& console() { return platform::Console::get(); }
  // Everything written so far (typed lines are echoed, as on a terminal).
  std::string screen() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

}  // namespace testing_support
