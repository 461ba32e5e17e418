#include "tavro/stages.h"

namespace tavro {

// Placeholders until the stage lands.
void command_file_first_line(Run&) {}
void command_file_settings(Run&) {}
void store_command_file(Run&) {}

}  // namespace tavro
