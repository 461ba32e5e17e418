// Tests start programs through these two: run_capture runs a program as a
// child process (no shell) with a given standard input, in a given folder,
// and captures its standard output, standard error and exit status;
// program_path finds a program of this build.
#pragma once
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int status = -1;  // exit status; 128 + signal when killed; 127 when it could not be started
  std::string out;
  std::string err;  // also why it could not be started
};

// argv[0] is the program: a path, or a plain name looked for in `cwd` and
// then along PATH (platform::find_program). `cwd` "" runs it here.
RunResult run_capture(const std::vector<std::string>& argv, const std::string& input = "", const std::string& cwd = "");

// A built program: $TAVRO_BIN/<name>, else the build's own program folder
// (every program lands in one folder). program_path("") is the folder with
// its trailing "/".
std::string program_path(const std::string& name);

}  // namespace testing_support
