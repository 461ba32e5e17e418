#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void round_contributions(Run&) {}

}  // namespace tavro
