#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void dialogue_first_part(Run&) {}
void dialogue_second_part(Run&) {}

}  // namespace tavro
