/*
 * Runs a program through platform::run_child with capture switched on, and folds the child's
 * outcome into a shell-like status. program_path builds a program's path from the environment or
 * from the build's folder.
 */
#include "support/run_capture.h"

#include <cstdlib>

#include "platform/process.h"

namespace testing_support {

RunResult run_capture(const std::vector<std::string>& argv, const std::string& input, const std::string& cwd) {
  platform::ChildOptions options;
  options.folder = cwd;
  options.input = input;
  options.capture = true;
  const platform::ChildOutcome child = platform::run_child(argv, options);
  RunResult r;
  r.out = child.out;
  // When the child never started, its error text takes the place of standard error.
  r.err = child.started ? child.err : child.error;
  // 127 for a program that could not be started and 128 plus the signal for a killed one, as
  // shells report them.
  if (!child.started)
    r.status = 127;
  else
    r.status = child.signalled ? 128 + child.code : child.code;
  return r;
}

std::string program_path(const std::string& name) {
  const char* bin = std::getenv("TAVRO_BIN");
  // $TAVRO_BIN, when set, overrides the folder compiled in as TAVRO_BIN_DIR.
  return std::string(bin ? bin : TAVRO_BIN_DIR) + "/" + name;
}

}  // namespace testing_support
