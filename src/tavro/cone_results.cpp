#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void cone_solver_results(Run&) {}

}  // namespace tavro
