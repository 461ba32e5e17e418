// The endings of a run. A wait-and-return ending writes an empty line and
// "Click ENTER to terminate...", waits for Enter and unwinds to TAVRO, which
// returns to start-up (exit status 1). A wait-and-stop ending is the stage's
// own messages, then Console::wait_and_stop() (platform::ProgramStop).
#pragma once

#include "tavro/run.h"

namespace tavro {

// Thrown by wait_and_return; TAVRO catches it and returns its status.
struct RunReturn {
  int status;
};

// Writes an empty line and "Click ENTER to terminate..." (cursor left on
// it) and waits for Enter.
void click_enter(Run& run);

[[noreturn]] void wait_and_return(Run& run);

// Writes an empty line and "Click ENTER to terminate..." (cursor left on it),
// then waits and stops the program: the wait-and-stop ending with its prompt.
[[noreturn]] void prompt_and_stop(Run& run);

}  // namespace tavro
