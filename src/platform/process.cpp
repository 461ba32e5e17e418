#include "platform/process.h"

namespace platform {

// Placeholder until child processes land.
int run_program(std::string_view, std::string_view) { return -1; }

}  // namespace platform
