// AMATRIX: the numerator relationship matrix of records 1..n by the tabular
// method, into the shared matrix A (allocated n by n by the caller), from the
// recoded pedigree FEMALE/MALE.
#pragma once
#include <cstdint>

namespace pedigree {
void AMATRIX(int32_t n);
}
