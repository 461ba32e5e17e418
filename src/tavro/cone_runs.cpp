#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void cone_solver_runs(Run&) {}

}  // namespace tavro
