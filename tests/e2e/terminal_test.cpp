// Interactive runs in a real terminal: tmux runs tavro in a pseudo-terminal,
// send-keys types the answers of an unequal-contributions dialogue, and
// capture-pane reads the screen. The stored command file must then rerun to
// the same solution file. Keys typed while the solver runs answer no question
// of the dialogue, and in a command-file run are left for the shell; the
// terminal's title is its own again however the program ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/whole_run_support.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

class Tmux {
 public:
  explicit Tmux(const std::string& dir, const std::string& command)
      : socket_("tavro-test-" + std::to_string(getpid()) + "-" + std::to_string(++servers)) {
    run({"new-session", "-d", "-s", "t", "-x", "120", "-y", "60", "-c", dir, command});
  }
  ~Tmux() { run({"kill-server"}); }

  void type(const std::string& text) {
    if (!text.empty()) run({"send-keys", "-t", "t", "-l", text});
    run({"send-keys", "-t", "t", "Enter"});
  }
  // A key by its tmux name, such as C-c.
  void key(const std::string& name) { run({"send-keys", "-t", "t", name}); }
  // The title that the program in the pane gave its terminal.
  std::string title() {
    std::string t = run({"display-message", "-p", "-t", "t", "#{pane_title}"}).out;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
  // The whole screen and its history, wrapped lines joined, trailing blanks trimmed.
  std::string screen() {
    std::istringstream in(run({"capture-pane", "-p", "-J", "-S", "-", "-t", "t"}).out);
    std::string line, out;
    while (std::getline(in, line)) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
    return out;
  }
  // Waits until `text` stands on the screen `count` times; false after 60 s.
  bool wait_for(std::string text, int count = 1) {
    while (!text.empty() && text.back() == ' ') text.pop_back();  // the screen keeps no trailing blanks
    for (int i = 0; i < 600; ++i) {
      const std::string s = screen();
      int seen = 0;
      for (size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) ++seen;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  testing_support::RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/tmux", "-L", socket_});
    return run_capture(args);
  }
  // A server of its own for each session: a killed server may still be
  // going away when the next one starts.
  static inline int servers = 0;
  std::string socket_;
};

const std::string kTitle = "TAVRO 2.0 (2018-05-25)";

// The shell in the pane gives the terminal a title of its own, runs tavro and
// says how it ended; an interrupt ends tavro, not the shell.
std::string in_titled_shell(const std::string& command) {
  return "trap : INT; printf '\\033]0;shell title\\a'; " + command + "; echo EXIT=$?; sleep 120";
}

// A folder whose filesocp.exe takes a second before the real solver chain
// starts (the first time only), so that keys can be typed while it runs.
std::string slow_solver_folder(const TempDir& dir) {
  const std::string bin = program_path("");
  std::filesystem::create_directories(dir.file("slow"));
  const std::string script =
      dir.write("slow/filesocp.exe", "#!/bin/sh\n[ -e \"$0.ran\" ] || { touch \"$0.ran\"; sleep 1; }\nexec " + bin +
                                         "filesocp.exe \"$@\"\n");
  chmod(script.c_str(), 0755);
  std::filesystem::create_symlink(bin + "ecos-wrapper.exe", dir.file("slow/ecos-wrapper.exe"));
  return dir.file("slow") + "/";
}

TEST(Terminal, InteractiveUnequalRunAndItsStoredCommandFile) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/tmux")) << "tmux is installed by scripts/setup.sh";
  TempDir dir;
  std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file("ped.txt"));
  const std::string bin = slow_solver_folder(dir);
  Tmux tmux(dir.path(), in_titled_shell(program_path("tavro")));

  // Each prompt, then what is typed at it.
  const std::pair<std::string, std::string> dialogue[] = {
      {"Enter full path and filename containing pedigree and value data: ", "ped.txt"},
      {"Skip recoding and verification? (Y/N - if in doubt, safest answer is N): ", "N"},
      {"Please enter 0 for equal, or 1 for unequal: ", "x"},
      {"x is an illegal response\nPlease enter 0 for equal, or 1 for unequal: ", "1"},
      {"Are the SOCP solver files in this directory (y/n): ", "n"},
      {"Please specify drive and folder location for SOCP solver files: ", bin},
      {"Please specify the census size of the selected group: ", "6"},
      {"Do you prefer to specify constraint on Status Number?(Y/N): ", "N"},
      {"Please specify the constraint on maximum group coancestry : ", "0.17"},
      {"Does your input file also specify a MINIMUM contribution?(Y/N): ", "N"},
      {"Please select 0 (default rounding), 1 or 2: ", "2"},
      {"Do you prefer comma-separated values?(Y/N): ", "N"},
      // Typed ahead while the solver runs: discarded, it answers no question.
      {"*** Making external call to SOCP wrapper ... ", "y"},
      {"Clean up -- would you like to delete the temporary work files?(Y/N): ", "N"},
      {"Would you like to store your control responses in a command file?(Y/N): ", "Y"},
      {"Please specify a name for the file (will be replaced if existing): ", "stored.cmd"},
      {"Click ENTER to terminate...", ""},
  };
  ASSERT_TRUE(tmux.wait_for(dialogue[0].first)) << tmux.screen();
  const std::string title_during_run = tmux.title();
  for (const auto& [prompt, answer] : dialogue) {
    ASSERT_TRUE(tmux.wait_for(prompt)) << "no prompt: " << prompt << "\n" << tmux.screen();
    tmux.type(answer);
  }
  ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.screen();
  const std::string screen = tmux.screen();
  EXPECT_EQ(title_during_run, kTitle);
  EXPECT_EQ(tmux.title(), "shell title");

  // The clean-up question was answered by the N typed after it: the work files stay.
  EXPECT_NE(screen.find("Clean up -- would you like to delete the temporary work files?(Y/N): N\n"), std::string::npos)
      << screen;
  EXPECT_TRUE(std::filesystem::exists(dir.file("ped_socp_in.txt")));

  // Answers stand on their prompt's line; the path prompts end theirs.
  EXPECT_NE(screen.find("\nEnter full path and filename containing pedigree and value data:\nped.txt\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Please specify drive and folder location for SOCP solver files:\n" + bin + "\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Please enter 0 for equal, or 1 for unequal: x\nx is an illegal response\n"
                        "Please enter 0 for equal, or 1 for unequal: 1\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Please specify the census size of the selected group: 6\n"), std::string::npos);
  EXPECT_NE(screen.find(" Census number of selected group =                       6\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("\nAll done!!\n"), std::string::npos);

  // The stored answers rerun to the same solution.
  ASSERT_TRUE(std::filesystem::exists(dir.file("stored.cmd")));
  const std::string first = dir.read("ped_solution.txt");
  ASSERT_FALSE(first.empty());
  std::filesystem::remove(dir.file("ped_solution.txt"));
  const auto rerun = run_capture({program_path("tavro"), "stored.cmd"}, "", dir.path());
  EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
  EXPECT_EQ(dir.read("ped_solution.txt"), first);
}

TEST(Terminal, KeysTypedDuringACommandFileRunAreLeftForTheShell) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/tmux")) << "tmux is installed by scripts/setup.sh";
  TempDir dir;
  std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file("ped.txt"));
  dir.write("run.cmd", "ped.txt\n1\n\n" + slow_solver_folder(dir) + "\n1\n6\n0.17\n0\n\n2\n0\n0\n");
  // After tavro, the shell reads a line: the one typed while the solver ran.
  Tmux tmux(dir.path(),
            program_path("tavro") + " run.cmd; echo EXIT=$?; read -r line; echo \"shell got: $line\"; sleep 120");
  ASSERT_TRUE(tmux.wait_for("*** Making external call to SOCP wrapper ... ")) << tmux.screen();
  tmux.type("for the shell");
  ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.screen();
  EXPECT_TRUE(tmux.wait_for("shell got: for the shell")) << tmux.screen();
}

TEST(Terminal, TheTerminalsTitleIsPutBackWhenTheProgramIsInterruptedOrItsInputEnds) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/tmux")) << "tmux is installed by scripts/setup.sh";
  const std::pair<std::string, std::string> endings[] = {
      {"C-c", "EXIT=130"},  // interrupted: ended by the signal
      {"C-d", "EXIT=2"},    // end of input where an answer is needed: the text layer's error
  };
  for (const auto& [key, exit] : endings) {
    SCOPED_TRACE(key);
    TempDir dir;
    Tmux tmux(dir.path(), in_titled_shell(program_path("tavro")));
    ASSERT_TRUE(tmux.wait_for("Enter full path and filename containing pedigree and value data: ")) << tmux.screen();
    EXPECT_EQ(tmux.title(), kTitle);
    tmux.key(key);
    ASSERT_TRUE(tmux.wait_for(exit)) << tmux.screen();
    EXPECT_EQ(tmux.title(), "shell title");
  }
}

}  // namespace
}  // namespace e2e
