// The run of Quorv.exe and the reading of its solution file into FREQ.
#include <sys/stat.h>

#include <fstream>

#include "platform/process.h"
#include "storage/allocatable_storage.h"
#include "tavro/equal_path.h"
#include "tavro/settings.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {
namespace {

const std::string kTenBlanks(10, ' ');

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The run cannot go on: the message, a wait for Enter, and the stop.
[[noreturn]] void stop_after(Run& run) {
  run.con.line();
  run.con.line("The program will now terminate.");
  run.con.wait_and_stop();
}

}  // namespace

void run_quorv(Run& run) {
  const std::string solverprog = textio::cut(textio::rtrim(run.set.SOLVERDIR) + "Quorv.exe", kNameLength);
  std::string cmdline = textio::rtrim(run.MILPIN);
  // Every switch begins with a blank of its own, so two blanks end the name.
  if (!textio::rtrim(run.set.SWITCHES).empty()) cmdline += " " + textio::rtrim(run.set.SWITCHES);
  run.CMDLINE = textio::cut(cmdline, kCmdLineLength);

  run.con.line();
  run.con.line("*** Command line for MILP solver:");
  run.con.line("   " + textio::rtrim(solverprog) + " " + textio::rtrim(run.CMDLINE));
  run.con.line();
  run.con.prompt("*** Making external call to Branch-and-Bound MILP solver ... ");
  run.con.flush();

  const auto res = static_cast<int16_t>(platform::run_program(solverprog, run.CMDLINE));
  if (res == -1) {
    run.con.free(textio::FreeLayout().add("Quorv run failed"));
    run.con.wait_and_stop();
  }
}

void read_milp_solution(Run& run) {
  run.ZN = run.set.NX;
  run.LOGFILE = textio::cut(textio::rtrim(run.ROOTNAME) + "_log.txt", kNameLength);
  const std::string logfile = textio::rtrim(run.LOGFILE);
  const std::string milpsol = textio::rtrim(run.MILPSOL);

  if (run.con.line_open()) run.con.line();
  run.con.line(" ***Log file for selection is: ");
  run.con.line(kTenBlanks + logfile);
  run.con.line();

  open_for_writing(run.log, logfile);
  run.log << "*** MILP solution data extracted from: \n" << kTenBlanks << milpsol << "\n\n";
  run.log.flush();

  if (!file_exists(milpsol)) std::ofstream(milpsol, std::ios::binary);
  textio::FileSource sol(milpsol);
  std::string first;
  if (!sol.next_line(first)) {
    run.con.free(textio::FreeLayout().add("***  Sorry, but Quorv was unable to find a solution !!  ***"));
    stop_after(run);
  }
  sol.rewind();
  run.con.free(textio::FreeLayout().add("Quorv run successful!"));

  sol.next_line(first);
  const std::string echo = " " + textio::pad(first, 64);
  run.con.line(echo);
  run.log << echo << '\n';

  double sum = 0.0;
  textio::read_free(sol, {textio::Item::f64(sum)});

  for (int32_t i = 1; i <= run.NT; ++i) storage::FREQ(i) = 0;
  for (int32_t k = 0; k < run.set.NX; ++k) {
    int32_t j = 0;
    textio::read_free(sol, {textio::Item::i32(j)});
    // An index the pedigree does not have would mark a record that is not
    // there: stop rather than select something else.
    if (j < 1 || j > run.NT) {
      run.log.flush();
      run.con.line(" *** Record number " + std::to_string(j) + " in solution file " + milpsol + " is outside 1.." +
                   std::to_string(run.NT));
      stop_after(run);
    }
    storage::FREQ(j) = 1;
  }

  run.log << " Average genetic value of selected group =       " << textio::exp_13(sum / run.ZN) << '\n';
  run.log.flush();
}

}  // namespace tavro
