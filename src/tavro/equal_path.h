// The equal-contributions path: the mixed-integer problem file for Quorv.exe,
// the solver run and the reading of its solution into FREQ.
//
// The problem file is written in the free layout (textio/free_layout.h). The
// matrix part can hold tens of millions of lines, so its lines are laid out
// here from the free layout's fields, cached, and written in large chunks.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "tavro/run.h"

namespace tavro {

// One candidate line (record number, value, family label) with its line end.
void append_candidate_line(std::string& out, int32_t record, float ebv, std::string_view family);

// The matrix lines of the non-zero upper triangle of storage::A (1..n), row
// by row; written to `out` in large chunks. Throws TextError naming `file`
// when the stream fails.
void write_matrix_lines(std::ostream& out, int32_t n, const std::string& file);

// Steps 3 to 6: the whole problem file run.MILPIN, with AMATRIX called and A
// allocated only while its lines are written. When writing fails (memory or
// disk runs out, and the exception goes on), the unfinished file is removed.
void write_problem_file(Run& run);

// Steps 7 to 9: the solver's command line and its run. A program that cannot
// be started ends the run (wait-and-stop).
void run_quorv(Run& run);

// Steps 10 to 21: the log opened, the solution file read back into FREQ.
// An empty solution, or a record index outside 1..NT, ends the run
// (wait-and-stop).
void read_milp_solution(Run& run);

}  // namespace tavro
