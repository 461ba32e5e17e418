// The equal-contributions path: the mixed-integer problem file for Quorv.exe,
// the solver run and the reading of its solution into FREQ.
//
// The problem file is written in the free layout (leading blank, integers in
// 12 characters, singles in 15, doubles in 24, lines of at most 80
// characters). The matrix part can hold tens of millions of lines, so its
// lines are formatted here directly, byte for byte as the free layout gives
// them, and written in large chunks.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "tavro/run.h"

namespace tavro {

// Free-layout fields, appended to `out`.
void append_free_int(std::string& out, int32_t v);  // 12 characters
void append_free_real(std::string& out, float v);   // 15 characters
void append_free_real(std::string& out, double v);  // 24 characters

// A text following a number on a line that is `col` characters long so far:
// one blank, then the text; a text that cannot start on this line moves to
// the next one, and a line that reaches 80 characters continues on the next
// one after one blank. Returns the column after the text.
size_t append_free_text(std::string& out, size_t col, std::string_view text);

// One candidate line (record number, value, family label) or one matrix
// line (row, column, element), each with its line end.
void append_candidate_line(std::string& out, int32_t record, float ebv, std::string_view family);
void append_matrix_line(std::string& out, int32_t row, int32_t col, double a);

// The matrix lines of the non-zero upper triangle of storage::A (1..n), row
// by row; written to `out` in large chunks. Throws TextError naming `file`
// when the stream fails.
void write_matrix_lines(std::ostream& out, int32_t n, const std::string& file);

// Steps 3 to 6: the whole problem file run.MILPIN, with AMATRIX called and A
// allocated only while its lines are written.
void write_problem_file(Run& run);

// Steps 7 to 9: the solver's command line and its run. A program that cannot
// be started ends the run (wait-and-stop).
void run_quorv(Run& run);

// Steps 10 to 21: the log opened, the solution file read back into FREQ.
// An empty solution, or a record index outside 1..NT, ends the run
// (wait-and-stop).
void read_milp_solution(Run& run);

}  // namespace tavro
