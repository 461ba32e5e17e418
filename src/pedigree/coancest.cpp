#include "pedigree/coancest.h"

namespace pedigree {
// Placeholder until the procedure lands.
void COANCEST(int32_t, double& avgc, double& selc, double& paic) { avgc = selc = paic = 0.0; }
}  // namespace pedigree
