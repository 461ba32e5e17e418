// Child processes: the one way this system starts another program and waits
// for it, used by the selection program for its solvers, by filesocp.exe for
// the cone solver program, and by the tests.
//
// run_child starts argv[0] with the arguments argv[1..] as they are (no shell,
// nothing split or quoted), waits until it ends (a wait interrupted by a
// signal is resumed, so the child is always reaped) and says how it ended.
// Where the program is found is find_program's rule. By default the child
// shares this process's standard input, output and error; ChildOptions can give
// it an input text, collect its output, and run it in another folder.
//
// run_program is the selection program's form: a path (trailing blanks
// removed) and one argument text, split into arguments at blanks (trailing
// blanks removed, nothing quoted). It returns the exit status, 128 + the
// signal number when the program was ended by a signal, or -1 when it could
// not be started (missing, not executable, an empty path).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ChildOptions {
  std::string folder;                // run in this folder; "" for the current one
  std::optional<std::string> input;  // standard input reads this text; none: shared
  bool capture = false;              // collect standard output and error instead of sharing them
};

struct ChildOutcome {
  bool started = false;    // false: nothing ran, `error` says why
  bool signalled = false;  // ended by a signal
  int code = -1;           // the exit code, or the signal's number when signalled
  std::string error;       // why it could not be started or waited for
  std::string out, err;    // what it wrote, with ChildOptions::capture
  // One line for a message: "exited with code 3", "ended by signal 9 (Killed)", or `error`.
  std::string describe() const;
};

// A program's path by the platform's rule: a name holding a "/" is that path;
// a plain name is looked for in `folder` (the current folder when empty)
// first, then along PATH. "" when no executable file is found.
std::string find_program(const std::string& name, const std::string& folder = "");

ChildOutcome run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

int run_program(std::string_view path, std::string_view arguments);

}  // namespace platform
