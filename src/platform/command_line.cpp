/*
 * Keeps the arguments after the program's name in one function-local vector, filled by
 * set_command_line and read by count or by 1-based position.
 */
#include "platform/command_line.h"

#include <vector>

namespace platform {
namespace {
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}
}  // namespace

void set_command_line(int argc, char** argv) { args().assign(argv + (argc > 0 ? 1 : 0), argv + argc); }

int16_t argument_count() { return static_cast<int16_t>(args().size()); }

std::string argument(int n, size_t length) {
  if (n < 1 || static_cast<size_t>(n) > args().size()) return {};
  return args()[n - 1].substr(0, length);
}

}  // namespace platform
