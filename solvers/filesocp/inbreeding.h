// Inbreeding of the records of a pedigree whose parents are numbered below
// their progeny (0 = unknown), by the method of Meuwissen and Luo: for each
// record the ancestors are traced through the factor A = T D T', using
// D_i = 1 - 0.25 (Fx(sire) + Fx(dam)) with Fx = 1 + inbreeding, Fx(0) = 0.
#pragma once
#include <vector>

namespace filesocp {

// fx[i] = 1 + inbreeding of record i (fx[0] = 0) for every record i with
// needed[i] (which must include every ancestor of a needed record); others 0.
// Arrays are indexed 0..NT.
std::vector<double> fx_values(const std::vector<int>& female, const std::vector<int>& male,
                              const std::vector<char>& needed);

// The within-family variance factor D_i from the parents' fx.
inline double mendelian_factor(const std::vector<double>& fx, int female, int male) {
  return 1.0 - 0.25 * (fx[female] + fx[male]);
}

}  // namespace filesocp
