// The stages of a selection run, in the order TAVRO performs them. Each takes
// the run and works on the shared storage; a stage that ends the run does so
// through one of the endings (tavro/endings.h) and does not return.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "tavro/run.h"

namespace tavro {

// Step 2: the dialogue's first part (introduction, data file, skip-recoding
// question) or the command file's first line.
void dialogue_first_part(Run& run);      // dialogue.cpp
void command_file_first_line(Run& run);  // command_file.cpp
// Step 3: open the data file; absolute path, DATADIR, ROOTNAME.
void open_data_file(Run& run);  // data_folder.cpp
// Step 4: the remaining settings.
void dialogue_second_part(Run& run);   // dialogue.cpp
void command_file_settings(Run& run);  // command_file.cpp
// Before anything is written: refuse (wait-and-return) a name the run would
// write that is longer than a name can be, that is the data file, the command
// file or another of its own names, or a path with a blank that would go on a
// solver's command line. The names checked are kept in run.OWNFILES.
void check_run_files(Run& run);  // data_folder.cpp
// Then lock the folders of the run's work files for the rest of the run (the
// locks are released when the result is destroyed); when another run holds
// one, refuse (wait-and-return), naming the folder and that run's data file.
std::vector<platform::FileLock> lock_work_folders(Run& run);  // data_folder.cpp
// Steps 5 and 6: count the records, set up the storage, read the records.
void read_data_file(Run& run);  // data_file.cpp
// Step 7: recoding and verification, or the quick check.
void check_pedigree(Run& run);  // pedigree_check.cpp
// Step 8, equal contributions: problem file, solver run, solution read back.
void equal_contributions(Run& run);  // equal_path.cpp
// Step 8, unequal contributions: cone problem file and runs, then results.
void cone_solver_runs(Run& run);     // cone_runs.cpp
void cone_solver_results(Run& run);  // cone_results.cpp
// Step 9: name and open the solution file.
void open_solution_file(Run& run);  // solution_file.cpp
// Step 10: round the proportions to copies (unequal contributions).
void round_contributions(Run& run);  // rounding.cpp
// Step 11: the solution file's records.
void write_solution_file(Run& run);  // solution_file.cpp
// Step 12: group statistics, summary, log closed.
void group_statistics(Run& run);  // statistics.cpp
// Step 13: clean-up of work files.
void clean_up(Run& run);  // cleanup.cpp
// Step 14: offer to store the answers as a command file.
void store_command_file(Run& run);  // command_file_store.cpp

}  // namespace tavro
