// The pieces of the dialogue that dialogue.cpp puts in order: the
// introduction, the guarded number questions and the solver switches.
// Every question writes its prompt with the cursor left on the line and reads
// its answer free-format from the text window; a guarded question refuses an
// answer outside its range with a message and asks again (the prompt only).
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "tavro/run.h"

namespace tavro {

// The 26-line introduction that opens the dialogue.
void write_introduction(platform::Console& con);

// A 32-bit integer above 0; `what` names it in the refusal.
int32_t ask_positive_i32(Run& run, std::string_view prompt, std::string_view what);
// A double above 0 (or, with `zero_allowed`, at least 0).
double ask_positive_f64(Run& run, std::string_view prompt, std::string_view what, bool zero_allowed = false);

// The three optional switches of the mixed-integer solver, appended to
// run.set.SWITCHES.
void ask_solver_switches(Run& run);

}  // namespace tavro
