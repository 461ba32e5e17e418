// A command-file run of the selection program with equal contributions,
// using the real Quorv.exe, on the shipped small example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

TEST(QuorvWholeRun, SmallExampleGivesTheProvenBestGroup) {
  const std::string bin = testing_support::program_path("");
  const std::string src = QUORV_SOURCE_DIR;
  if (!std::filesystem::exists(bin + "tavro")) GTEST_SKIP() << "tavro not built";
  testing_support::TempDir dir;
  std::filesystem::copy_file(std::string(src) + "/examples/small/ped.txt", dir.file("ped.txt"));
  // The shipped command file, pointed at this build's solver folder.
  std::ifstream in(std::string(src) + "/examples/small/equal.cmd");
  std::ostringstream cmd;
  int line = 0;
  for (std::string l; std::getline(in, l);) cmd << (++line == 4 ? bin : l) << '\n';
  dir.write("equal.cmd", cmd.str());
  const testing_support::RunResult run = testing_support::run_capture({bin + "tavro", "equal.cmd"}, "", dir.path());
  const std::string out = run.out + run.err;
  ASSERT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("Quorv run successful!"), std::string::npos) << out;
  // A1, B1, A3 and B2: the best four under the limit (value 52, coancestry 0.1875).
  const std::string sol = dir.read("ped_in.sol");
  EXPECT_EQ(sol.rfind("Optimal", 0), 0u) << sol;
  EXPECT_NE(sol.find("gap 0.0000%"), std::string::npos) << sol;
  EXPECT_NE(out.find("Group coancestry of selected group =               1.8750E-01"), std::string::npos) << out;
  EXPECT_NE(out.find("Average genetic value of selected group =          1.3000E+01"), std::string::npos) << out;
}

}  // namespace
