// A command-file run of the selection program with equal contributions,
// using the real Quorv.exe, on the shipped small example.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

// Runs the shipped equal-contribution command file, pointed at this build's
// solver folder, on `ped` in a fresh folder (the output in out.txt); false when
// tavro is not built.
bool run_small_example(const testing_support::TempDir& dir, const std::string& ped, int& status) {
  const std::string bin = testing_support::program_path("");
  const std::string src = QUORV_SOURCE_DIR;
  if (!std::filesystem::exists(bin + "tavro")) return false;
  dir.write("ped.txt", ped);
  std::ifstream in(std::string(src) + "/examples/small/equal.cmd");
  std::ostringstream cmd;
  int line = 0;
  for (std::string l; std::getline(in, l);) cmd << (++line == 4 ? bin : l) << '\n';
  dir.write("equal.cmd", cmd.str());
  const testing_support::RunResult run = testing_support::run_capture({bin + "tavro", "equal.cmd"}, "", dir.path());
  dir.write("out.txt", run.out + run.err);
  status = run.status;
  return true;
}

std::string shipped_pedigree() {
  return testing_support::read_file(std::string(QUORV_SOURCE_DIR) + "/examples/small/ped.txt");
}

TEST(QuorvWholeRun, SmallExampleGivesTheProvenBestGroup) {
  testing_support::TempDir dir;
  int status = -1;
  if (!run_small_example(dir, shipped_pedigree(), status)) GTEST_SKIP() << "tavro not built";
  ASSERT_EQ(status, 0) << dir.read("out.txt");
  const std::string out = dir.read("out.txt");
  EXPECT_NE(out.find("Quorv run successful!"), std::string::npos) << out;
  // A1, B1, A3 and B2: the best four under the limit (value 52, coancestry 0.1875).
  const std::string sol = dir.read("ped_in.sol");
  EXPECT_EQ(sol.rfind("Optimal", 0), 0u) << sol;
  EXPECT_NE(sol.find("gap 0.0000%"), std::string::npos) << sol;
  EXPECT_NE(out.find("Group coancestry of selected group =               1.8750E-01"), std::string::npos) << out;
  EXPECT_NE(out.find("Average genetic value of selected group =          1.3000E+01"), std::string::npos) << out;
}

// The same pedigree with founder F3 renamed to an identifier of blanks and
// numbers: the family labels of its offspring run past the candidate lines
// onto lines that read like candidate lines, and the selection stays the same.
TEST(QuorvWholeRun, LongFamilyLabelsThatReadLikeNumbersChangeNothing) {
  std::string ped = shipped_pedigree();
  const std::string name = "\"3 0.9 1 1 1.0 the mother of a long line of the old northern seed orchard\"";
  for (size_t at = 0; (at = ped.find("F3", at)) != std::string::npos; at += name.size()) ped.replace(at, 2, name);
  testing_support::TempDir dir;
  int status = -1;
  if (!run_small_example(dir, ped, status)) GTEST_SKIP() << "tavro not built";
  ASSERT_EQ(status, 0) << dir.read("out.txt");
  ASSERT_NE(dir.read("ped_in.txt").find("\n 3 0.9 1 1 1.0 the mother"), std::string::npos) << dir.read("ped_in.txt");
  const std::string out = dir.read("out.txt");
  EXPECT_NE(out.find("Group coancestry of selected group =               1.8750E-01"), std::string::npos) << out;
  EXPECT_NE(out.find("Average genetic value of selected group =          1.3000E+01"), std::string::npos) << out;
}

}  // namespace
