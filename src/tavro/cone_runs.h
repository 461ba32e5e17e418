// The cone solver runs (step 8, unequal contributions): the cone problem file,
// then up to five runs of filesocp.exe, each judged by the status record it
// leaves. The stage itself is cone_solver_runs (tavro/stages.h); its pieces
// are exposed here for their tests and for the checks made before a run
// writes anything.
//
//   cone_file_names       SOCPIN/SOCPOUT from the file-name part of ROOTNAME (in
//                         the current directory), the five ECOS work files in
//                         DATADIR; uncut
//   name_cone_files       the same names, cut to 256 characters, into the run
//   write_cone_problem    the cone problem file: a header, then one comma-separated
//                         record per data record (index, parents, value, bounds)
//   cone_argument_string  "MINFLAG Y NX" with each number in its number text
//   cone_shift            GCSHIFT of run k (1..5): the single-precision 1.0E-5
//                         added in double precision k - 1 times
//   read_status_record    the status code in characters 12 to 18 of the first
//                         record of the status file; blanks ignored, none read as 0
//
// Before each run the status file and the proportions file are removed, so
// that a run which leaves no status record, or none with its proportions,
// ends in the failure ending and never reads an earlier run's answer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "tavro/run.h"

namespace tavro {

inline constexpr int kConeRuns = 5;

struct ConeFileNames {
  std::string socpin, socpout, ecosinput, ecosinfo, ecosx, ecosy, ecosz;
};
ConeFileNames cone_file_names(std::string_view rootname, std::string_view datadir);
void name_cone_files(Run& run);
void write_cone_problem(const std::string& path, int32_t nt, int16_t minflag);
std::string cone_argument_string(int16_t minflag, double y, int32_t nx);
double cone_shift(int k);
int16_t read_status_record(const std::string& path);

}  // namespace tavro
