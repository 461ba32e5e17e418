#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void equal_contributions(Run&) {}

}  // namespace tavro
