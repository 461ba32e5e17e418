// Child processes. run_program starts the program at `path` (trailing blanks
// removed; a path without a folder is looked up along PATH) with the argument
// text split into arguments at blanks (trailing blanks removed, nothing
// quoted), waits for it and returns its exit status, or -1 when it could not
// be started (missing, not executable). No shell is involved.
#pragma once
#include <string_view>

namespace platform {

int run_program(std::string_view path, std::string_view arguments);

}  // namespace platform
