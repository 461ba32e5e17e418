#include "pedigree/inbreed1.h"

namespace pedigree {
// Placeholder until the procedure lands.
void INBREED1(int32_t, int32_t) {}
}  // namespace pedigree
