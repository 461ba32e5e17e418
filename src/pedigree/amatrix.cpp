#include "pedigree/amatrix.h"

namespace pedigree {
// Placeholder until the procedure lands.
void AMATRIX(int32_t) {}
}  // namespace pedigree
