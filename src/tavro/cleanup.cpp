// Step 13 of a run: the clean-up of the work files. Each work file is deleted
// by its own name, never as a pattern, so only the run's own files go and the
// count says how many really went. The data file, command file, log and
// solution file are never deleted.
#include "platform/file_system.h"
#include "tavro/dialogue_answers.h"
#include "tavro/stages.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {

void clean_up(Run& run) {
  if (run.interactive) {
    run.set.CLEAN = 0;
    run.con.line();
    run.con.line();
    if (ask_yes_no(run, "Clean up -- would you like to delete the temporary work files?(Y/N): ")) run.set.CLEAN = 1;
  }
  if (run.set.CLEAN != 1) return;
  int16_t ndel = 0;
  auto remove = [&](const std::string& name) {
    ndel = static_cast<int16_t>(ndel + platform::delete_file(textio::rtrim(name)));
  };
  if (run.set.FLAGTYPE == 0) {
    remove(run.MILPIN);
    remove(run.MILPSOL);
  } else {
    for (const std::string* name :
         {&run.SOCPIN, &run.SOCPOUT, &run.ECOSINPUT, &run.ECOSINFO, &run.ECOSX, &run.ECOSY, &run.ECOSZ})
      remove(*name);
  }
  run.con.line("            " + textio::int_min(ndel) + " files have been deleted ");
}

}  // namespace tavro
