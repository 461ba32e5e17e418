// The solution file that the selection program reads back.
//
// Contract: record 1 a status of at most 64 characters that states the stop
// reason and the final gap with its definition, or, when the candidates'
// matrix is not positive semidefinite (no bound is proven), the stop reason
// and that the gap is not proven; record 2 the objective (sum of the chosen
// values); then one record per chosen candidate, beginning with its record
// number. Without a selection the file is left empty.
#pragma once
#include <string>

#include "quorv/search.h"

namespace quorv {

std::string status_text(const SearchResult& r, const Limits& limits);
// Writes the file; false when it cannot be written.
bool write_solution(const std::string& path, const Problem& p, const SearchResult& r, const Limits& limits);
// Leaves an empty file (no solution); false when it cannot be written.
bool write_empty(const std::string& path);

}  // namespace quorv
