#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void check_pedigree(Run&) {}

}  // namespace tavro
