/*
 * Runs one selection from start to end over a single Run: settings, data file, checks, pedigree,
 * contributions, solution file, statistics and clean-up, in that order. NARGS 0 chooses the
 * dialogue over the command file, and FLAGTYPE 1 chooses the cone solver and rounding over equal
 * contributions. A RunReturn thrown by any stage ends the run with its status.
 */
#include "tavro/tavro.h"

#include <vector>

#include "storage/fixed_storage.h"
#include "tavro/endings.h"
#include "tavro/run.h"
#include "tavro/stages.h"

namespace tavro {

int TAVRO(platform::Console& console) {
  Run run(console);
  try {
    run.interactive = storage::NARGS == 0;
    if (run.interactive) {
      dialogue_first_part(run);
    } else {
      command_file_first_line(run);
    }
    open_data_file(run);
    if (run.interactive) {
      dialogue_second_part(run);
    } else {
      command_file_settings(run);
    }
    check_run_files(run);
    // The locks stay in scope until TAVRO returns, so they last through clean-up.
    const std::vector<platform::FileLock> locks = lock_work_folders(run);
    read_data_file(run);
    check_pedigree(run);
    if (run.set.FLAGTYPE != 1) {
      equal_contributions(run);
    } else {
      cone_solver_runs(run);
      cone_solver_results(run);
    }
    open_solution_file(run);
    if (run.set.FLAGTYPE == 1) round_contributions(run);
    write_solution_file(run);
    group_statistics(run);
    clean_up(run);
    if (run.interactive) store_command_file(run);

    console.line();
    console.line("All done!!");
    if (run.interactive) click_enter(run);  // the wait of the normal interactive end
    return 0;
  } catch (const RunReturn& r) {
    return r.status;
  }
}

}  // namespace tavro
