// An interactive run in a real terminal: tmux runs tavro in a pseudo-terminal,
// send-keys types the answers of an unequal-contributions dialogue, and
// capture-pane reads the screen. The stored command file must then rerun to
// the same solution file.
#include <gtest/gtest.h>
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
      : socket_("tavro-test-" + std::to_string(getpid())) {
    run({"new-session", "-d", "-s", "t", "-x", "120", "-y", "60", "-c", dir, command});
  }
  ~Tmux() { run({"kill-server"}); }

  void type(const std::string& text) {
    if (!text.empty()) run({"send-keys", "-t", "t", "-l", text});
    run({"send-keys", "-t", "t", "Enter"});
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
  std::string socket_;
};

TEST(Terminal, InteractiveUnequalRunAndItsStoredCommandFile) {
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/tmux")) << "tmux is installed by scripts/setup.sh";
  TempDir dir;
  std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file("ped.txt"));
  const std::string bin = program_path("");  // the folder, ending in "/"
  Tmux tmux(dir.path(), program_path("tavro") + "; echo EXIT=$?; sleep 120");

  // Each prompt, then what is typed at it.
  const std::pair<std::string, std::string> dialogue[] = {
      {"Enter full path and filename containing pedigree and value data: ", "ped.txt"},
      {"Skip recoding and verification? (Y/N - if in doubt, safest answer is N): ", "N"},
      {"Please enter 0 for equal, or 1 for unequal: ", "x"},
      {"x is an illegal response", "1"},
      {"Are the SOCP solver files in this directory (y/n): ", "n"},
      {"Please specify drive and folder location for SOCP solver files: ", bin},
      {"Please specify the census size of the selected group: ", "6"},
      {"Do you prefer to specify constraint on Status Number?(Y/N): ", "N"},
      {"Please specify the constraint on maximum group coancestry : ", "0.17"},
      {"Does your input file also specify a MINIMUM contribution?(Y/N): ", "N"},
      {"Please select 0 (default rounding), 1 or 2: ", "2"},
      {"Do you prefer comma-separated values?(Y/N): ", "N"},
      {"Clean up -- would you like to delete the temporary work files?(Y/N): ", "N"},
      {"Would you like to store your control responses in a command file?(Y/N): ", "Y"},
      {"Please specify a name for the file (will be replaced if existing): ", "stored.cmd"},
      {"Click ENTER to terminate...", ""},
  };
  for (const auto& [prompt, answer] : dialogue) {
    ASSERT_TRUE(tmux.wait_for(prompt)) << "no prompt: " << prompt << "\n" << tmux.screen();
    tmux.type(answer);
  }
  ASSERT_TRUE(tmux.wait_for("EXIT=0")) << tmux.screen();
  const std::string screen = tmux.screen();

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

}  // namespace
}  // namespace e2e
