#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void clean_up(Run&) {}

}  // namespace tavro
