// Names derived from the data file's name (step 3 of a run), and the files
// the run will write with them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tavro/run.h"

namespace tavro {

// The data file's name as typed, cut before the last "." of its file-name
// part; the whole name when that part has no "." or its only "." is the
// part's first character. Folders keep their "."s: the root stays beside the
// data file.
std::string root_name(std::string_view datafile);

// The drive and folder of the name's absolute path, ending in "/".
std::string data_folder(std::string_view datafile);

// Every file the run will write, by its settings (kind of contributions,
// output format) and ROOTNAME/DATADIR, as built before any cut: the solver's
// problem and work files, the log and the solution file.
std::vector<std::string> files_to_write(const Run& run);

// Every file the run writes or uses: those above and the lock file of each
// folder whose work files it uses.
std::vector<std::string> run_files(const Run& run);

// The paths the run will put on a solver's command line: the mixed-integer
// problem file, or the cone chain's files and the wrapper's path.
std::vector<std::string> solver_paths(const Run& run);

}  // namespace tavro
