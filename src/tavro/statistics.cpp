#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void group_statistics(Run&) {}

}  // namespace tavro
