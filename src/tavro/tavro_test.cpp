// The clean-up step and the endings of a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/endings.h"
#include "tavro/stages.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::TempDir;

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

void write_all_work_files(const TempDir& dir) {
  for (const char* f :
       {"ped_in.txt", "ped_in.sol", "ped_socp_in.txt", "ped_socp_out.txt", "ecos-input.txt", "ecos-info.txt",
        "ecos-x.txt", "ecos-y.txt", "ecos-z.txt", "ped_log.txt", "ped_solution.txt", "ped.txt"})
    dir.write(f, "x");
}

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

TEST(Endings, WaitAndReturnPromptsThenUnwinds) {
  CapturedConsole cc("\n");
  tavro::Run run(cc.console());
  EXPECT_THROW(wait_and_return(run), RunReturn);
  EXPECT_EQ(cc.screen(), "\nClick ENTER to terminate...\n");
}

TEST(Endings, PromptAndStopStopsTheProgram) {
  CapturedConsole cc("");
  tavro::Run run(cc.console());
  EXPECT_THROW(prompt_and_stop(run), platform::ProgramStop);
  EXPECT_EQ(cc.screen(), "\nClick ENTER to terminate...");
}

}  // namespace
}  // namespace tavro
