// The equal-contributions branch of a run: problem file, solver run, and the
// solver's choice read back as one copy per chosen record.
#include "tavro/equal_path.h"

#include <fstream>

#include "tavro/settings.h"
#include "tavro/stages.h"
#include "textio/text.h"

namespace tavro {

void equal_contributions(Run& run) {
  const std::string root = textio::rtrim(run.ROOTNAME);
  run.MILPIN = textio::cut(root + "_in.txt", kNameLength);
  run.MILPSOL = textio::cut(root + "_in.sol", kNameLength);

  // An empty file after the run can then only mean that the solver wrote nothing.
  {
    std::ofstream emptied;
    open_for_writing(emptied, textio::rtrim(run.MILPSOL));
  }

  write_problem_file(run);
  run_quorv(run);
  read_milp_solution(run);
}

}  // namespace tavro
