/*
 * Starts a program directly through posix_spawn with the caller's environment, waits for it and
 * turns its wait status into a ChildOutcome. A local guard owns the process id, so the child is
 * reaped even when an exception leaves run_child early. Once wait() has reaped the child, the
 * guard's destructor does not wait again.
 */
#include "filesocp/child.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace filesocp {
namespace {

// Owns a started child: waits for it on destruction unless already reaped.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ > 0) wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  int wait() {
    int status = 0;
    // Retries waitpid only while a signal interrupts it.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

}  // namespace

ChildOutcome run_child(const std::string& program, const std::vector<std::string>& args) {
  ChildOutcome out;
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The storage strings must outlive the spawn, because argv points into them.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, which is why rc goes to
  // strerror.
  int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    out.error = "cannot start " + program + ": " + std::strerror(rc);
    return out;
  }
  Child child(pid);
  int status = child.wait();
  if (WIFEXITED(status)) {
    out.exit_code = WEXITSTATUS(status);
    out.exited = true;
    // posix_spawn reports a failed exec as exit status 127 on some systems.
    out.started = out.exit_code != 127;
    if (!out.started) out.error = "cannot start " + program;
  } else {
    out.started = true;
    // Any end that is not a normal exit counts as started; 0 is reported when it was not a signal.
    out.error =
        program + " ended abnormally (signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + ")";
  }
  return out;
}

}  // namespace filesocp
