/*
 * Starts external programs with posix_spawn and waits for them. find_program picks the executable
 * (a name with a slash as it stands, otherwise the given folder, then each PATH entry); run_child
 * turns ChildOptions into spawn file actions for input, captured output and the child's folder,
 * spawns, reaps with waitpid and reads the captured text back; run_program reduces that outcome to
 * a shell-like exit status. Input and output pass through unnamed temporary files, not pipes, so
 * the parent does all its writing before the child starts and all its reading after it ends.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "textio/text.h"

// Passed unchanged to posix_spawn, so the child inherits this process's environment.
extern char** environ;

namespace platform {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat st {};
  // Both tests are needed: access with X_OK also accepts folders, whose execute bit means search.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  // lexically_normal removes "." and ".." by text alone, without resolving links; on failure the
  // path comes back unchanged.
  return ec ? path : p.lexically_normal().string();
}

std::vector<std::string> split_at_blanks(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // Runs of blanks give no empty arguments, so "0  10" gives two; only the space character
    // separates.
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// An unnamed temporary file, closed (and so gone) with its owner.
using TempFile = std::unique_ptr<FILE, int (*)(FILE*)>;

TempFile temp_file() { return TempFile(std::tmpfile(), &std::fclose); }

std::string read_back(FILE* f) {
  std::string text;
  if (f == nullptr) return text;
  std::fflush(f);
  std::rewind(f);
  char buf[65536];
  // Reads in 64 KiB chunks until fread returns 0.
  for (size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
  return text;
}

// Owns the spawn's file actions.
class FileActions {
 public:
  // Pairs init with destroy so every early return in run_child releases the actions.
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::string ChildOutcome::describe() const {
  if (!started) return error;
  // Tested before code, because a signalled child keeps its signal number in code.
  if (signalled) return "ended by signal " + std::to_string(code) + " (" + strsignal(code) + ")";
  // A started child that could not be waited for keeps code -1, so its error is shown.
  if (code < 0) return error;
  return "exited with code " + std::to_string(code);
}

std::string find_program(const std::string& name, const std::string& folder) {
  if (name.empty()) return "";
  // A name with any slash is returned without checking that it exists; posix_spawn then reports
  // the failure.
  if (name.find('/') != std::string::npos) return name;
  // As on the platform the solver programs come from, the folder the program
  // runs in comes before the search path.
  const std::string here = absolute((folder.empty() ? std::string(".") : folder) + "/" + name);
  if (is_executable_file(here)) return here;
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env != nullptr ? path_env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The <= lets a trailing colon give a last empty entry, which stands for "."; e.g. PATH "/bin:"
  // tries /bin/name, then ./name.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string dir = path.substr(start, end - start);
    const std::string candidate = absolute((dir.empty() ? std::string(".") : dir) + "/" + name);
    if (is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

ChildOutcome run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildOutcome out;
  if (argv.empty() || argv[0].empty()) {
    out.error = "cannot start a program without a name";
    return out;
  }
  std::string program = find_program(argv[0], options.folder);
  if (program.empty()) {
    out.error = "cannot start " + argv[0] + ": not found in " +
                (options.folder.empty() ? std::string("the current folder") : options.folder) + " nor along PATH";
    return out;
  }
  // A path is taken from this process's folder, also when the child runs elsewhere.
  if (!options.folder.empty() && program[0] != '/') program = absolute(program);

  FileActions actions;
  // Unused handles stay null, and read_back gives empty text for a null file.
  TempFile in(nullptr, &std::fclose), out_file(nullptr, &std::fclose), err_file(nullptr, &std::fclose);
  if (options.input) {
    in = temp_file();
    // Input is written and flushed before the spawn because the child reads the file's descriptor,
    // not this stream's buffer.
    if (!in || std::fwrite(options.input->data(), 1, options.input->size(), in.get()) != options.input->size() ||
        std::fflush(in.get()) != 0) {
      out.error = "cannot start " + argv[0] + ": no temporary file for its input";
      return out;
    }
    // The child shares this file's offset, so it must be back at the start.
    std::rewind(in.get());
    posix_spawn_file_actions_adddup2(actions.get(), fileno(in.get()), STDIN_FILENO);
  }
  if (options.capture) {
    out_file = temp_file();
    err_file = temp_file();
    if (!out_file || !err_file) {
      out.error = "cannot start " + argv[0] + ": no temporary file for its output";
      return out;
    }
    posix_spawn_file_actions_adddup2(actions.get(), fileno(out_file.get()), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), fileno(err_file.get()), STDERR_FILENO);
  }
  if (!options.folder.empty()) {
    std::error_code ec;
    // Checked here so the message names the folder; otherwise the failure would come back from
    // posix_spawn as a bare error code.
    if (!std::filesystem::is_directory(options.folder, ec)) {
      out.error = "cannot start " + argv[0] + ": there is no folder " + options.folder;
      return out;
    }
    // Only the child changes folder, which is why a relative program path was made absolute above.
    posix_spawn_file_actions_addchdir_np(actions.get(), options.folder.c_str());
  }

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number rather than setting errno.
  const int rc = posix_spawn(&pid, program.c_str(), actions.get(), nullptr, args.data(), environ);
  if (rc != 0) {
    out.error = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return out;
  }
  out.started = true;
  int status = 0;
  // A wait cut short by a signal (EINTR) is repeated, so a timer or other handler cannot leave the
  // child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      out.error = argv[0] + " could not be waited for: " + std::strerror(errno);
      return out;
    }
  }
  if (WIFSIGNALED(status)) {
    out.signalled = true;
    out.code = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    out.code = WEXITSTATUS(status);
  }
  // Read only after the child has ended, so the files are complete.
  out.out = read_back(out_file.get());
  out.err = read_back(err_file.get());
  return out;
}

int run_program(std::string_view path_in, std::string_view arguments) {
  const std::string path = textio::rtrim(path_in);
  if (path.empty()) return -1;
  std::vector<std::string> argv = split_at_blanks(textio::rtrim(arguments));
  argv.insert(argv.begin(), path);
  const ChildOutcome child = run_child(argv);
  // Both a child that did not start and one that could not be waited for give -1.
  if (!child.started || child.code < 0) return -1;
  // Shell convention: SIGKILL, number 9, gives 137.
  return child.signalled ? 128 + child.code : child.code;
}

}  // namespace platform
