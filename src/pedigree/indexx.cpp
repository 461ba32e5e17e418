#include "pedigree/indexx.h"

namespace pedigree {
// Placeholder until the procedure lands.
void INDEXX(int32_t) {}
}  // namespace pedigree
