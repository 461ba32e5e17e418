// The proportions file filesocp.exe leaves for the selection program: the
// header line "Record Share_of_census", then per data record "index share"
// (shares of NX in their shortest round-trip form, 0 for non-candidates).
#pragma once
#include <string>
#include <vector>

namespace filesocp {

// Writes the file from `share` (index 0 unused) through a buffer of fixed
// size: a pedigree of millions of records needs no memory of the file's size.
// Throws std::runtime_error naming the file when it cannot be written.
void write_proportions(const std::string& path, const std::vector<double>& share);

}  // namespace filesocp
