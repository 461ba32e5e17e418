#include <string>

#include "platform/process.h"
#include "tavro/cone_runs_parts.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {
namespace {

const std::string kTen(10, ' ');

[[noreturn]] void failure_ending(Run& run) {
  run.con.free(textio::FreeLayout().add("******** SOCP run failed -- sorry it didn't work out! ********"));
  prompt_and_stop(run);
}

// C equal to a run's shift leaves no limit to pass (1 / 0): refuse it before
// anything is written or run.
void refuse_unusable_limit(Run& run) {
  for (int k = 1; k <= kConeRuns; ++k) {
    const double shift = cone_shift(k);
    if (run.set.C - shift != 0.0) continue;
    run.con.line();
    run.con.line("*** The coancestry limit C =" + textio::exp_13(run.set.C) + " cannot be passed to the SOCP wrapper:");
    run.con.line("    on run " + std::to_string(k) + " C less its shift of" + textio::exp_13(shift) + " is zero");
    failure_ending(run);
  }
}

// A status message ends the pending line and leaves an empty line before itself.
void status_message(Run& run, const std::string& text) {
  run.con.line();
  run.con.line();
  run.con.line(text);
}

}  // namespace

void cone_solver_runs(Run& run) {
  refuse_unusable_limit(run);

  name_cone_files(run);
  run.con.line("*** The file for input into SOCP wrapper is: ");
  run.con.line(kTen + textio::rtrim(run.SOCPIN));
  write_cone_problem(textio::rtrim(run.SOCPIN), run.NT, run.set.MINFLAG);

  const std::string solverdir = textio::rtrim(run.set.SOLVERDIR);
  const std::string solverprog = solverdir + "filesocp.exe";

  for (int k = 1; k <= kConeRuns; ++k) {
    const double y = 1.0 / ((run.set.C - cone_shift(k)) * 2.0);
    run.set.SWITCHES = textio::cut(cone_argument_string(run.set.MINFLAG, y, run.set.NX), kNameLength);
    run.CMDLINE = textio::cut(
        textio::rtrim(run.set.SWITCHES) + " " + textio::rtrim(run.SOCPIN) + " " + textio::rtrim(run.SOCPOUT) + " " +
            solverdir + "ecos-wrapper.exe " + textio::rtrim(run.ECOSINPUT) + " " + textio::rtrim(run.ECOSINFO) + " " +
            textio::rtrim(run.ECOSX) + " " + textio::rtrim(run.ECOSY) + " " + textio::rtrim(run.ECOSZ),
        kCmdLineLength);

    run.con.line();
    run.con.line("*** Command line for SOCP wrapper:");
    run.con.line("    " + solverprog + " " + textio::rtrim(run.CMDLINE));
    run.con.line();
    run.con.prompt("*** Making external call to SOCP wrapper ... ");

    int16_t res = static_cast<int16_t>(platform::run_program(solverprog, textio::rtrim(run.CMDLINE)));
    if (res == -1) {
      run.con.free(textio::FreeLayout().add("    SOCP run failed"));
      run.con.wait_and_stop();
    }

    res = read_status_record(textio::rtrim(run.ECOSINFO));
    switch (res) {
      case 0:
        return;
      case 1:
        status_message(run, "*** solver reports problem is primal-infeasible");
        break;
      case 2:
        status_message(run, "*** solver reports problem is dual-infeasible");
        break;
      case -1:
        status_message(run, "*** NOTE: ECOS indicates problem reached maximum iterations - PLEASE CHECK!!");
        break;
      case -2:
        status_message(run, "*** solver indicates problem encountered a numerical problem[search direction]");
        if (k < kConeRuns) {
          run.con.line("    -- the solver will be invoked again with a tiny change in the GC constraint");
          continue;
        }
        break;
      case -3:
        status_message(run, "*** solver indicates problem encountered a numerical problem[exterior]");
        break;
      case -7:
        status_message(run, "*** solver indicates an unknown problem ");
        break;
      default:
        break;  // no message of its own: the failure text continues the pending line
    }
    failure_ending(run);
  }
}

}  // namespace tavro
