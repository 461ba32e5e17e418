// Runs a program as a child process with a given standard input, in a given
// folder, and captures its standard output, standard error and exit status.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int status = -1;  // exit status; 128 + signal when killed
  std::string out;
  std::string err;
};

RunResult run_capture(const std::vector<std::string>& argv, const std::string& input = "", const std::string& cwd = "");

// A built program: $TAVRO_BIN/<name> (the folder where every program lands).
std::string program_path(const std::string& name);

}  // namespace testing_support
