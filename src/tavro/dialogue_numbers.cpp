#include <string>

#include "tavro/dialogue_steps.h"
#include "textio/free_read.h"

namespace tavro {

// A census size or limit of 0 or below would divide by zero or pose a
// meaningless problem, so such an answer is refused and asked again.

int32_t ask_positive_i32(Run& run, std::string_view prompt, std::string_view what) {
  int32_t value = 0;
  for (;;) {
    run.con.prompt(prompt);
    textio::read_free(run.con.input(), {textio::Item::i32(value)});
    if (value > 0) return value;
    run.con.line("   ***invalid response: the " + std::string(what) + " must be greater than 0");
  }
}

double ask_positive_f64(Run& run, std::string_view prompt, std::string_view what, bool zero_allowed) {
  double value = 0.0;
  for (;;) {
    run.con.prompt(prompt);
    textio::read_free(run.con.input(), {textio::Item::f64(value)});
    if (value > 0.0 || (zero_allowed && value == 0.0)) return value;
    run.con.line("   ***invalid response: the " + std::string(what) +
                 (zero_allowed ? " must not be negative" : " must be greater than 0"));
  }
}

}  // namespace tavro
