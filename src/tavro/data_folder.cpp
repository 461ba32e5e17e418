#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void open_data_file(Run&) {}

}  // namespace tavro
