// The command line: the argument count (the program's name not counted) and
// argument n cut at a given length.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

void set_command_line(int argc, char** argv);
int16_t argument_count();
// Argument n (1-based), cut at `length` characters; empty when there is none.
std::string argument(int n, size_t length = 256);

}  // namespace platform
