#include <string>

#include "tavro/dialogue_answers.h"
#include "tavro/dialogue_steps.h"
#include "tavro/settings.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {

namespace {

// Appends one switch: a blank, a minus, its letter, a blank and the value's number text.
void append_switch(Run& run, char letter, const std::string& value_text) {
  std::string& s = run.set.SWITCHES;
  s = textio::cut(textio::rtrim(s) + " -" + letter + " " + value_text, kNameLength);
}

}  // namespace

void ask_solver_switches(Run& run) {
  // Declined switches send nothing: the solver's own defaults, named in the notices, apply.
  run.con.line("By default, CPU time limited to 7200 seconds.");
  if (ask_yes_no(run, "   Do you want to specify different time limit?(Y/N): ")) {
    const int32_t seconds = ask_positive_i32(run, "   Please specify maximum CPU time in seconds) : ", "time limit");
    append_switch(run, 't', textio::number_text(seconds));
  }
  run.con.line("By default, number of nodes limited to 10000.");
  if (ask_yes_no(run, "   Do you want to specify different node limit?(Y/N): ")) {
    const int32_t nodes = ask_positive_i32(run, "   Please specify maximum number of nodes) : ", "node limit");
    append_switch(run, 'n', textio::number_text(nodes));
  }
  run.con.line("By default, search will stop when current solution is within 0.5% of best possible.");
  if (ask_yes_no(run, "   Do you want to specify different gap tolerance?(Y/N): ")) {
    // A gap of 0 asks for a proven optimum, which is meaningful; only a negative one is refused.
    const double gap = ask_positive_f64(run, "   Please specify gap tolerance (omitting % sign) : ", "gap tolerance",
                                        /*zero_allowed=*/true);
    append_switch(run, 'g', textio::number_text(gap));
  }
}

}  // namespace tavro
