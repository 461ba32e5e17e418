// The clean-up step and the endings of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/endings.h"
#include "tavro/stages.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::TempDir;

// Names all nine work files in the folder; the log, solution and ped.txt files that
// write_all_work_files also writes are named nowhere, so they show what clean-up must keep.
void name_work_files(tavro::Run& run, const TempDir& dir) {
  run.MILPIN = dir.file("ped_in.txt");
  run.MILPSOL = dir.file("ped_in.sol");
  run.SOCPIN = dir.file("ped_socp_in.txt");
  run.SOCPOUT = dir.file("ped_socp_out.txt");
  run.ECOSINPUT = dir.file("ecos-input.txt");
  run.ECOSINFO = dir.file("ecos-info.txt");
  run.ECOSX = dir.file("ecos-x.txt");
  run.ECOSY = dir.file("ecos-y.txt");
  run.ECOSZ = dir.file("ecos-z.txt");
}

// Writes twelve one-character files; clean_up may delete only those named on the Run.
void write_all_work_files(const TempDir& dir) {
  for (const char* f :
       {"ped_in.txt", "ped_in.sol", "ped_socp_in.txt", "ped_socp_out.txt", "ecos-input.txt", "ecos-info.txt",
        "ecos-x.txt", "ecos-y.txt", "ecos-z.txt", "ped_log.txt", "ped_solution.txt", "ped.txt"})
    dir.write(f, "x");
}

// With FLAGTYPE 0 only the two MILP files go; the SOCP and ECOS files and the run's own outputs
// stay.
TEST(CleanUp, EqualRunDeletesItsTwoWorkFiles) {
  TempDir dir;
  write_all_work_files(dir);
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = false;
  run.set.FLAGTYPE = 0;
  run.set.CLEAN = 1;
  name_work_files(run, dir);
  clean_up(run);
  EXPECT_EQ(cc.screen(), "            2 files have been deleted \n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ped_in.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ped_in.sol")));
  for (const char* kept : {"ped_log.txt", "ped_solution.txt", "ped.txt", "ecos-x.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(kept))) << kept;
}

// The unequal path's seven files are the two SOCP and five ECOS ones; with ecos-z removed first,
// the count reports the 6 actually deleted, and the MILP files stay.
TEST(CleanUp, UnequalRunDeletesAtMostSeven) {
  TempDir dir;
  write_all_work_files(dir);
  std::filesystem::remove(dir.file("ecos-z.txt"));
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = false;
  run.set.FLAGTYPE = 1;
  run.set.CLEAN = 1;
  name_work_files(run, dir);
  clean_up(run);
  EXPECT_EQ(cc.screen(), "            6 files have been deleted \n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("ped_in.txt")));
}

TEST(CleanUp, NamesWithPatternCharactersDeleteOnlyTheRunsOwnFiles) {
  // Each run's names come from its data file (root) in its folder; the
  // bystanders are another run's and a user's files that the names would
  // match as patterns.
  struct Case {
    const char* folder;
    const char* root;
    int16_t flagtype;
    std::vector<const char*> bystanders;
  };
  // Each root or folder holds a pattern character (*, brackets, ?) that must be taken literally;
  // the case passes only if every bystander still reads keep.
  const Case cases[] = {
      {"", "p*", 0, {"pine_in.txt", "pine_in.sol", "p_in.txt"}},
      {"", "trial[12]", 0, {"trial1_in.txt", "trial2_in.sol"}},
      {"", "q?", 1, {"qa_socp_in.txt", "qb_socp_out.txt"}},
      {"run[12]/", "ped", 1, {"run1/ecos-x.txt", "run2/ecos-info.txt", "run1/ped_socp_in.txt"}},
      {"run*/", "t[!x]", 0, {"run1/ta_in.txt", "runx/t[!x]_in.sol"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + c.root);
    TempDir dir;
    // Folders literally named run[12] and run* sit beside run1, run2 and runx, which those names
    // would match as patterns.
    for (const char* folder : {"run[12]", "run1", "run2", "run*", "runx"})
      std::filesystem::create_directory(dir.file(folder));
    for (const char* b : c.bystanders) dir.write(b, "keep");
    const std::string root = dir.file(std::string(c.folder) + c.root);
    const std::string data = dir.file(c.folder);
    CapturedConsole cc;
    tavro::Run run(cc.console());
    run.interactive = false;
    run.set.FLAGTYPE = c.flagtype;
    run.set.CLEAN = 1;
    run.MILPIN = root + "_in.txt";
    run.MILPSOL = root + "_in.sol";
    run.SOCPIN = root + "_socp_in.txt";
    run.SOCPOUT = root + "_socp_out.txt";
    run.ECOSINPUT = data + "ecos-input.txt";
    run.ECOSINFO = data + "ecos-info.txt";
    run.ECOSX = data + "ecos-x.txt";
    run.ECOSY = data + "ecos-y.txt";
    run.ECOSZ = data + "ecos-z.txt";
    // The run's own files: all but one of its work files.
    std::vector<std::string> own = c.flagtype == 0 ? std::vector<std::string>{run.MILPIN}
                                                   : std::vector<std::string>{run.SOCPIN, run.ECOSINFO, run.ECOSX};
    // Only some work files exist, so the reported count must be the deletions made, not the names
    // tried: 1 on the equal path, 3 on the unequal.
    for (const std::string& f : own) std::ofstream(f) << "mine";
    clean_up(run);
    EXPECT_EQ(cc.screen(), "            " + std::to_string(own.size()) + " files have been deleted \n");
    for (const std::string& f : own) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    for (const char* b : c.bystanders) EXPECT_EQ(dir.read(b), "keep") << b;
  }
}

// CLEAN 2, neither the 1 nor the 0 that an answer sets, leaves every file and prints no count.
TEST(CleanUp, OtherValuesDeleteNothingAndWriteNoCount) {
  TempDir dir;
  write_all_work_files(dir);
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = false;
  run.set.CLEAN = 2;
  name_work_files(run, dir);
  clean_up(run);
  EXPECT_EQ(cc.screen(), "");
  EXPECT_TRUE(std::filesystem::exists(dir.file("ped_in.txt")));
}

// The answer overwrites CLEAN: yes and Y give 1, while n and input starting with two blank lines
// before no give 0. The prompt must open the screen output.
TEST(CleanUp, InteractiveRunAsksAndTakesTheFirstCharacter) {
  struct Case {
    const char* typed;
    int16_t clean;
  };
  for (const Case& c : {Case{"yes\n", 1}, Case{"Y\n", 1}, Case{"n\n", 0}, Case{"\n\nno\n", 0}}) {
    TempDir dir;
    write_all_work_files(dir);
    CapturedConsole cc(c.typed);
    tavro::Run run(cc.console());
    run.interactive = true;
    run.set.CLEAN = 1;
    name_work_files(run, dir);
    clean_up(run);
    EXPECT_EQ(run.set.CLEAN, c.clean) << c.typed;
    EXPECT_EQ(cc.screen().rfind("\n\nClean up -- would you like to delete the temporary work files?(Y/N): ", 0), 0u);
  }
}

// wait_and_return shows the prompt, takes the ENTER line and throws RunReturn, which TAVRO turns
// into its return status.
TEST(Endings, WaitAndReturnPromptsThenUnwinds) {
  CapturedConsole cc("\n");
  tavro::Run run(cc.console());
  EXPECT_THROW(wait_and_return(run), RunReturn);
  EXPECT_EQ(cc.screen(), "\nClick ENTER to terminate...\n");
}

// prompt_and_stop throws ProgramStop instead; with no input, the screen ends right after the
// prompt.
TEST(Endings, PromptAndStopStopsTheProgram) {
  CapturedConsole cc("");
  tavro::Run run(cc.console());
  EXPECT_THROW(prompt_and_stop(run), platform::ProgramStop);
  EXPECT_EQ(cc.screen(), "\nClick ENTER to terminate...");
}

}  // namespace
}  // namespace tavro
