#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void open_solution_file(Run&) {}
void write_solution_file(Run&) {}

}  // namespace tavro
