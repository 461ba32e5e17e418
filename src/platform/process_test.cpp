/*
 * Tests the child-process layer with small shell scripts written into a temporary folder and made
 * executable. It checks exit statuses, splitting of the argument text without a shell, the -1
 * cases, lookup in the current folder before PATH, signals reported as 128 plus their number,
 * run_child's input, capture and folder options, its messages, and that the wait survives repeated
 * signal interruptions.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::ChangeDir;
using testing_support::TempDir;

std::string script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.write(name, "#!/bin/sh\n" + body);
  // Without the execute bits the spawn fails and run_program returns -1, as the plain.exe case
  // shows.
  chmod(path.c_str(), 0755);
  return path;
}

TEST(RunProgram, ReturnsTheExitStatus) {
  TempDir dir;
  EXPECT_EQ(run_program(script(dir, "ok.exe", "exit 0\n"), ""), 0);
  EXPECT_EQ(run_program(script(dir, "three.exe", "exit 3\n"), ""), 3);
}

TEST(RunProgram, SplitsTheArgumentTextAtBlanksWithoutAShell) {
  TempDir dir;
  // Each argument is written in brackets to a file beside the script, so the test sees exactly how
  // the text was split.
  const std::string prog =
      script(dir, "args.exe", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/seen\"\n");
  // $HOME, the semicolon and the backquotes arrive as literal text because no shell reads the
  // argument text; the trailing blanks are dropped.
  EXPECT_EQ(run_program(prog + "   ", "0  10.0000000000000 20 $HOME;x `y`   "), 0);
  EXPECT_EQ(dir.read("seen"), "[0][10.0000000000000][20][$HOME;x][`y`]");
}

TEST(RunProgram, MinusOneWhenTheProgramCannotBeStarted) {
  TempDir dir;
  EXPECT_EQ(run_program(dir.file("missing.exe"), "a b"), -1);
  const std::string plain = dir.write("plain.exe", "not a program");
  EXPECT_EQ(run_program(plain, ""), -1);
  // A folder cannot be spawned, so -1.
  EXPECT_EQ(run_program(dir.path(), ""), -1);  // a folder
  EXPECT_EQ(run_program("", ""), -1);
}

TEST(RunProgram, NameWithoutFolderIsLookedUpAlongPath) {
  EXPECT_EQ(run_program("true", ""), 0);
  // The false program's status 1 passes through unchanged.
  EXPECT_EQ(run_program("false", ""), 1);
  EXPECT_EQ(run_program("no-such-program-tavro-xyz", ""), -1);
}

TEST(RunProgram, ASignalIsReportedAsOneHundredTwentyEightPlusItsNumber) {
  TempDir dir;
  // The script sends SIGKILL to itself: 128 + 9.
  EXPECT_EQ(run_program(script(dir, "killed.exe", "kill -9 $$\n"), ""), 128 + 9);
}

// A program named without a folder is found in the current folder before the
// search path, as on the platform whose users the solver folder's default serves.
TEST(RunProgram, NameWithoutFolderIsFoundInTheCurrentFolderFirst) {
  TempDir dir;
  script(dir, "true", "exit 7\n");  // shadows the one on the search path
  script(dir, "only-here.exe", "exit 5\n");
  dir.write("plain", "not a program");  // not executable: the search goes on
  ChangeDir here(dir.path());
  // The local script wins over the system one: 7, not 0.
  EXPECT_EQ(run_program("true", ""), 7);
  EXPECT_EQ(run_program("only-here.exe", ""), 5);
  // The expected path is canonical because the absolute path is formed from the current directory,
  // which the process reports with links resolved.
  EXPECT_EQ(find_program("only-here.exe"), std::filesystem::canonical(dir.file("only-here.exe")).string());
  EXPECT_EQ(find_program("plain"), "");
  const std::string sh = find_program("sh");  // along the search path
  // Only the tail and the leading slash are checked, since the folder holding sh differs between
  // systems.
  EXPECT_EQ(sh.substr(sh.size() - 3), "/sh") << sh;
  EXPECT_EQ(sh[0], '/');
}

TEST(RunChild, GivesInputCollectsOutputAndRunsInItsFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("work"));
  // pwd shows the child's folder, cat copies the given input, and $1 is the single argument "a b",
  // blank included.
  const std::string prog = script(dir, "echo.exe", "pwd; cat; echo \"to err $1\" >&2; exit 3\n");
  ChildOptions o;
  o.folder = dir.file("work");
  o.input = "line one\nline two\n";
  o.capture = true;
  const ChildOutcome r = run_child({prog, "a b"}, o);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_FALSE(r.signalled);
  EXPECT_EQ(r.code, 3);
  // The canonical work folder as pwd reports it comes first, then the input unchanged.
  EXPECT_EQ(r.out, std::filesystem::canonical(dir.file("work")).string() + "\nline one\nline two\n");
  EXPECT_EQ(r.err, "to err a b\n");
  EXPECT_EQ(r.describe(), "exited with code 3");
}

TEST(RunChild, SaysHowItEndedOrWhyItDidNotStart) {
  TempDir dir;
  const ChildOutcome killed = run_child({script(dir, "abort.exe", "kill -ABRT $$\n")});
  EXPECT_TRUE(killed.started);
  EXPECT_TRUE(killed.signalled);
  EXPECT_EQ(killed.code, SIGABRT);
  // kill -ABRT gives SIGABRT, 6; rfind at 0 checks only the prefix, since the signal's text
  // differs between systems.
  EXPECT_EQ(killed.describe().rfind("ended by signal 6", 0), 0u) << killed.describe();

  const ChildOutcome missing = run_child({"no-such-program-tavro-xyz"});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.describe().find("no-such-program-tavro-xyz"), std::string::npos);

  ChildOptions elsewhere;
  elsewhere.folder = dir.file("gone");
  // A missing folder is refused before any spawn, and the error names it.
  const ChildOutcome no_folder = run_child({"true"}, elsewhere);
  EXPECT_FALSE(no_folder.started);
  EXPECT_NE(no_folder.error.find(dir.file("gone")), std::string::npos) << no_folder.error;
}

// Signals arriving while the parent waits (here a timer every 5 ms, its
// handler installed without restarting interrupted calls) neither end the
// wait early nor lose the child's exit status.
TEST(RunChild, WaitOutlastsInterruptions) {
  TempDir dir;
  const std::string prog = script(dir, "slow.exe", "sleep 0.2; exit 4\n");
  struct sigaction quiet {
  }, old{};
  // An empty handler with sa_flags 0 (no SA_RESTART) makes waitpid fail with EINTR at every tick.
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGALRM, &quiet, &old), 0);
  // A tick every 5 ms over a child that sleeps 0.2 s gives about 40 interruptions.
  itimerval every{{0, 5000}, {0, 5000}}, stop{};
  setitimer(ITIMER_REAL, &every, nullptr);
  const int status = run_program(prog, "");
  // The timer is stopped and the old handler restored so later tests run undisturbed.
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(status, 4);
}

}  // namespace
}  // namespace platform
