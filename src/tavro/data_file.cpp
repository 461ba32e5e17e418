#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void read_data_file(Run&) {}

}  // namespace tavro
