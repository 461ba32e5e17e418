// Runs a program as a child process with the given arguments (no shell) and
// waits for it. The process is always reaped, also when the caller unwinds.
#pragma once
#include <string>
#include <vector>

namespace filesocp {

struct ChildOutcome {
  bool started = false;
  int exit_code = -1;  // valid when it exited normally
  bool exited = false;
  std::string error;  // why it did not start or ended abnormally
};

ChildOutcome run_child(const std::string& program, const std::vector<std::string>& args);

}  // namespace filesocp
