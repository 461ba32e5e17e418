// The plain-text form of a conic program (the solver's input work file).
// Tokens are separated by white space; indices are 0-based:
//   cone-program
//   n <n> p <p> m <m> l <l> soc <k> <size_1> ... <size_k>
//   c <n values>
//   b <p values>
//   h <m values>
//   A <nnz> then nnz triples "row col value"
//   G <nnz> then nnz triples "row col value"
// Numbers are written in their shortest round-trip form, so a written problem
// reads back bit for bit. Readers throw std::runtime_error naming the file
// and what was wrong.
#pragma once
#include <string>
#include <vector>

#include "cone/problem.h"

namespace cone {

void write_problem(const std::string& path, const Problem& problem);
Problem read_problem(const std::string& path);

// One value per line, shortest round-trip form.
void write_vector(const std::string& path, const std::vector<double>& values);
std::vector<double> read_vector(const std::string& path);

// Appends the shortest round-trip text of `value` to `out`.
void append_number(std::string& out, double value);

// The whole contents of a file; throws std::runtime_error when it cannot be read.
std::string read_whole_file(const std::string& path);
// Writes `text` to the file; throws std::runtime_error when it cannot.
void write_whole_file(const std::string& path, const std::string& text);

}  // namespace cone
