/*
 * Asks a run's questions in two calls and stores the answers in run.set, with the last choice in
 * run.ANSWER and the status number in run.NSX. The first part reads the data file name and whether
 * the pedigree is checked. The second part asks the kind of contributions first, because the
 * solver question and the later branch depend on FLAGTYPE. It then asks the census size and the
 * coancestry limit. A cone run goes on to the minimum and rounding questions, an equal run to the
 * solver switches, and both end with the output format.
 */
#include <string>

#include "platform/file_system.h"
#include "tavro/dialogue_answers.h"
#include "tavro/dialogue_steps.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {

namespace {

// Whole-line read of the 0/1 choice: only the first character counts, and
// an empty line is a blank answer.
void read_choice(Run& run) {
  const std::string typed = run.con.read_line(1);
  // An empty line becomes a blank, so the illegal-response message still shows what was read.
  run.ANSWER = typed.empty() ? " " : typed;
}

void ask_kind_of_contributions(Run& run) {
  Settings& s = run.set;
  run.con.line("You can use TAVRO to optimise selection with:");
  run.con.line("   0 = equal contributions (e.g., a fixed-size population), or");
  run.con.line("   1 = unequal contributions (e.g., a seed orchard or unequal");
  run.con.line("       parent crossing)");
  for (;;) {
    run.con.prompt("Please enter 0 for equal, or 1 for unequal: ");
    read_choice(run);
    if (run.ANSWER == "0" || run.ANSWER == "1") break;
    run.con.line(run.ANSWER + " is an illegal response");
  }
  // The switches are cleared for either kind; only an equal run fills them again, through
  // ask_solver_switches.
  s.SWITCHES.clear();
  s.FLAGTYPE = run.ANSWER == "1" ? 1 : 0;
}

void ask_solver_folder(Run& run) {
  Settings& s = run.set;
  const std::string cwd = platform::current_directory();
  // When no current folder is known, SOLVERDIR keeps its earlier value and the question is still
  // asked.
  if (!cwd.empty()) {
    // The separator is appended so the solver's file name can be joined to the folder directly.
    s.SOLVERDIR = textio::cut(cwd + platform::kSeparator, kFolderLength);
    run.con.line();
    run.con.line("The current working directory is: ");
    run.con.free(textio::FreeLayout().add(textio::rtrim(s.SOLVERDIR)));
  }
  const bool equal = s.FLAGTYPE == 0;
  run.con.prompt(equal ? "Is the MILP solver Quorv.exe in this directory (y/n): "
                       : "Are the SOCP solver files in this directory (y/n): ");
  read_choice(run);
  if (is_yes(run.ANSWER)) return;
  // A typed folder is taken as typed: the solver's name is joined to it directly.
  run.con.line(equal ? "Please specify drive and folder location for Quorv.exe: "
                     : "Please specify drive and folder location for SOCP solver files: ");
  // Unlike the current folder, the typed folder gets no separator appended.
  s.SOLVERDIR = textio::rtrim(run.con.read_line(kFolderLength));
}

void ask_coancestry_limit(Run& run) {
  Settings& s = run.set;
  run.con.line("By default, diversity is constrained on group coancestry. ");
  if (ask_yes_no(run, "   Do you prefer to specify constraint on Status Number?(Y/N): ")) {
    const double NSX =
        ask_positive_f64(run, "   Please specify the constraint on minimum Status Number : ", "status number");
    // The status number is turned into a coancestry limit; for example, NSX 10 gives C = 1/20 =
    // 0.05.
    s.C = 1.0 / (NSX + NSX);
    run.NSX = NSX;
  } else {
    // An NSX of 0 records that the limit was given as group coancestry.
    run.NSX = 0.0;
    s.C = ask_positive_f64(run, "   Please specify the constraint on maximum group coancestry : ", "group coancestry");
  }
}

void ask_minimum_and_rounding(Run& run) {
  Settings& s = run.set;
  if (ask_yes_no(run, "Does your input file also specify a MINIMUM contribution?(Y/N): ")) {
    s.MINFLAG = 1;
    run.con.line("   OK, the Minimum contribution constraint will be read as column after Maximum,");
    run.con.line("     and included as a constraint in the SOCP.");
  } else {
    run.con.line("   OK, no Minimum contribution constraint will be considered.");
  }
  run.con.line("By default (0), the solution genotype frequencies may not sum exactly to" + textio::int_w(s.NX, 12));
  run.con.line("   due to rounding errors. You can request adjustment to sum exactly by:");
  run.con.line("   Method 1 - adjust rounding point up/down from 0.5, as required");
  run.con.line("   Method 2 - add/subtract, as required, from genotype(s) with highest frequency");
  for (;;) {
    run.con.prompt("   Please select 0 (default rounding), 1 or 2: ");
    // Reads a free-format integer into ROUND and asks again until it is 0, 1 or 2.
    textio::read_free(run.con.input(), {textio::Item::i16(s.ROUND)});
    if (s.ROUND >= 0 && s.ROUND <= 2) break;
    run.con.line("   ***invalid response");
  }
}

}  // namespace

void dialogue_first_part(Run& run) {
  Settings& s = run.set;
  write_introduction(run.con);
  run.con.line("Enter full path and filename containing pedigree and value data: ");
  // The name is read up to kNameLength characters and trimmed.
  s.DATAFILE = textio::rtrim(run.con.read_line(kNameLength));

  run.con.line();
  run.con.line("If the pedigree is properly sorted with IDs in the form of consecutive integers,");
  run.con.line("  and with parents preceding progeny, the checking and recoding step can be skipped.");
  if (ask_yes_no(run, "  Skip recoding and verification? (Y/N - if in doubt, safest answer is N): ")) {
    s.PCHK = 0;
    run.con.line();
    run.con.line("*** Recoding and verification of the pedigree will be skipped");
  } else {
    s.PCHK = 1;
    run.con.line();
    run.con.line("*** Pedigree will be recoded and verified before processing.");
  }
}

void dialogue_second_part(Run& run) {
  Settings& s = run.set;
  ask_kind_of_contributions(run);
  ask_solver_folder(run);
  s.NX = ask_positive_i32(run, "Please specify the census size of the selected group: ", "census size");
  ask_coancestry_limit(run);
  // Reset first, because the cone questions only set it on a yes; an equal run always keeps 0.
  s.MINFLAG = 0;
  if (s.FLAGTYPE == 1) {
    ask_minimum_and_rounding(run);
  } else {
    ask_solver_switches(run);
  }
  // An OUTFORMAT of 1 makes the run write _solution.csv instead of _solution.txt.
  s.OUTFORMAT =
      ask_yes_no(run, "By default solution is a text file. Do you prefer comma-separated values?(Y/N): ") ? 1 : 0;
}

}  // namespace tavro
