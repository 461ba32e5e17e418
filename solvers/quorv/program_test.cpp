// Whole runs of the built Quorv.exe on small problem files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "quorv/test_population.h"
#include "support/temp_dir.h"

namespace quorv {
namespace {

// CTest names the program folder; run by hand, the test binary sits in
// build/tests beside build/bin.
std::string program() {
  if (const char* bin = std::getenv("TAVRO_BIN")) return std::string(bin) + "/Quorv.exe";
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/bin/Quorv.exe";
}

int run(const std::string& args, const std::string& log) {
  const std::string cmd = "\"" + program() + "\" " + args + " > \"" + log + "\" 2>&1 < /dev/null";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(QuorvProgram, WritesStatusObjectiveAndChosenRecords) {
  testing_support::TempDir dir;
  sim::PopulationOptions o;
  o.candidates = 30;
  o.nx = 5;
  o.founders = 8;
  sim::Population pop = sim::simulated_population(o);
  const std::string in = dir.write("run_in.txt", sim::problem_text(pop.problem, pop.full_a));
  ASSERT_EQ(run("\"" + in + "\" -t 3600 -n 500 -g 0.500000000000000", dir.file("log")), 0) << dir.read("log");
  auto sol = lines_of(dir.read("run_in.sol"));
  ASSERT_EQ(sol.size(), 2u + 5u) << dir.read("log");
  EXPECT_LE(sol[0].size(), 64u);
  EXPECT_NE(sol[0].find("gap"), std::string::npos);
  const double objective = std::stod(sol[1]);
  double sum = 0;
  for (size_t k = 2; k < sol.size(); ++k) {
    const int rec = std::stoi(sol[k]);
    auto it = std::find(pop.problem.record.begin(), pop.problem.record.end(), rec);
    ASSERT_NE(it, pop.problem.record.end()) << "not a candidate: " << rec;
    sum += pop.problem.value[static_cast<size_t>(it - pop.problem.record.begin())];
  }
  EXPECT_NEAR(objective, sum, 1e-6);
  EXPECT_NE(dir.read("log").find("gap%"), std::string::npos);  // the progress header
}

TEST(QuorvProgram, MalformedFileLeavesEmptySolutionAndNamesTheLine) {
  testing_support::TempDir dir;
  dir.write("bad_in.sol", "old answer\n");
  const std::string in = dir.write("bad_in.txt", "# c\n 3 1 0.1 1\n 1 2.0 a\n 1 1 one\n");
  EXPECT_NE(run("\"" + in + "\"", dir.file("log")), 0);
  EXPECT_EQ(dir.read("bad_in.sol"), "");
  EXPECT_NE(dir.read("log").find("line 4"), std::string::npos) << dir.read("log");
}

TEST(QuorvProgram, InfeasibleLimitLeavesEmptySolution) {
  testing_support::TempDir dir;
  const std::string in = dir.write("none_in.txt", "# c\n 2 2 0.1 2\n 1 2.0 a\n 2 3.0 b\n 1 1 1.0\n 2 2 1.0\n");
  EXPECT_NE(run("\"" + in + "\"", dir.file("log")), 0);
  EXPECT_EQ(dir.read("none_in.sol"), "");
}

TEST(QuorvProgram, RejectsUnknownSwitch) {
  testing_support::TempDir dir;
  const std::string in = dir.write("s_in.txt", "# c\n 1 1 0.5 1\n 1 2.0 a\n 1 1 1.0\n");
  EXPECT_NE(run("\"" + in + "\" -x 5", dir.file("log")), 0);
  EXPECT_NE(dir.read("log").find("-x"), std::string::npos);
  EXPECT_EQ(dir.read("s_in.sol"), "");
}

}  // namespace
}  // namespace quorv
