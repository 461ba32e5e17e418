/*
 * Points the program's console at the typed text and the captured screen, and restores the
 * standard streams when the object is destroyed.
 */
#include "support/captured_console.h"

namespace testing_support {

CapturedConsole::CapturedConsole(const std::string& typed) : in_(typed) {
  platform::Console::get().attach(in_, out_, false);
}

CapturedConsole::~CapturedConsole() { platform::Console::get().attach_standard(); }

}  // namespace testing_support
