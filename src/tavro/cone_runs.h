// The pieces of the cone solver runs (cone_runs.cpp), exposed for their tests.
//
//   name_cone_files       SOCPIN/SOCPOUT from the file-name part of ROOTNAME (in
//                         the current directory), the five ECOS work files in DATADIR
//   write_cone_problem    the cone problem file: a header, then one comma-separated
//                         record per data record (index, parents, value, bounds)
//   cone_argument_string  "MINFLAG Y NX" with each number in its number text
//   cone_shift            GCSHIFT of run k (1..5): the single-precision 1.0E-5
//                         added in double precision k - 1 times
//   read_status_record    the status code in characters 12 to 18 of the first
//                         record of the status file; blanks ignored, none read as 0
#pragma once
#include <cstdint>
#include <string>

#include "tavro/run.h"

namespace tavro {

inline constexpr int kConeRuns = 5;

void name_cone_files(Run& run);
void write_cone_problem(const std::string& path, int32_t nt, int16_t minflag);
std::string cone_argument_string(int16_t minflag, double y, int32_t nx);
double cone_shift(int k);
int16_t read_status_record(const std::string& path);

}  // namespace tavro
