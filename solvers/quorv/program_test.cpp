// Whole runs of the built Quorv.exe on small problem files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quorv/test_population.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace quorv {
namespace {

// Runs the built Quorv.exe with the argument text split at blanks (a word's
// surrounding double quotes dropped), its output and errors written to `log`.
int run(const std::string& args, const std::string& log) {
  // argv[0] is the program itself; the split words follow in order.
  std::vector<std::string> argv{testing_support::program_path("Quorv.exe")};
  std::istringstream words(args);
  for (std::string w; words >> w;) {
    // Quotes are dropped only when a word both starts and ends with one, so "\"/tmp/a_in.txt\""
    // becomes /tmp/a_in.txt.
    if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
    argv.push_back(w);
  }
  const testing_support::RunResult r = testing_support::run_capture(argv);
  // Output and errors share one log, overwritten on each run, so each check searches both streams
  // at once.
  std::ofstream(log) << r.out << r.err;
  return r.status;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline splits at newlines; a final newline adds no empty last element.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The chosen count nx is 5, so the solution file must hold a status line, the objective and one
// record per chosen candidate: 2 + 5 = 7 lines.
TEST(QuorvProgram, WritesStatusObjectiveAndChosenRecords) {
  testing_support::TempDir dir;
  sim::PopulationOptions o{.candidates = 30, .nx = 5, .founders = 8};
  sim::Population pop = sim::simulated_population(o);
  const std::string in = dir.write("run_in.txt", sim::problem_text(pop.problem, pop.full_a));
  // The solution file's name is the problem file's with "_in.txt" replaced by "_in.sol"
  // (run_in.txt gives run_in.sol); -g takes a percent, here half a percent.
  ASSERT_EQ(run("\"" + in + "\" -t 3600 -n 500 -g 0.500000000000000", dir.file("log")), 0) << dir.read("log");
  auto sol = lines_of(dir.read("run_in.sol"));
  ASSERT_EQ(sol.size(), 2u + 5u) << dir.read("log");
  // The status line must stay within 64 characters and mention the gap.
  EXPECT_LE(sol[0].size(), 64u);
  EXPECT_NE(sol[0].find("gap"), std::string::npos);
  const double objective = std::stod(sol[1]);
  double sum = 0;
  for (size_t k = 2; k < sol.size(); ++k) {
    const int rec = std::stoi(sol[k]);
    // Each record printed must be one of the candidates' records; its value is found at the same
    // index in problem.value.
    auto it = std::find(pop.problem.record.begin(), pop.problem.record.end(), rec);
    ASSERT_NE(it, pop.problem.record.end()) << "not a candidate: " << rec;
    sum += pop.problem.value[static_cast<size_t>(it - pop.problem.record.begin())];
  }
  // The objective must equal the sum of the chosen candidates' values, within 1e-6.
  EXPECT_NEAR(objective, sum, 1e-6);
  EXPECT_NE(dir.read("log").find("gap%"), std::string::npos);  // the progress header
}

TEST(QuorvProgram, MalformedFileLeavesEmptySolutionAndNamesTheLine) {
  testing_support::TempDir dir;
  // A stale answer is written first, so an empty file afterwards shows the program emptied it
  // rather than merely not writing.
  dir.write("bad_in.sol", "old answer\n");
  const std::string in = dir.write("bad_in.txt", "# c\n 3 1 0.1 1\n 1 2.0 a\n 1 1 one\n");
  EXPECT_NE(run("\"" + in + "\"", dir.file("log")), 0);
  EXPECT_EQ(dir.read("bad_in.sol"), "");
  EXPECT_NE(dir.read("log").find("line 4"), std::string::npos) << dir.read("log");
}

TEST(QuorvProgram, InfeasibleLimitLeavesEmptySolution) {
  testing_support::TempDir dir;
  // A run whose limit admits no selection must end with a nonzero status and leave the solution
  // file empty.
  const std::string in = dir.write("none_in.txt", "# c\n 2 2 0.1 2\n 1 2.0 a\n 2 3.0 b\n 1 1 1.0\n 2 2 1.0\n");
  EXPECT_NE(run("\"" + in + "\"", dir.file("log")), 0);
  EXPECT_EQ(dir.read("none_in.sol"), "");
}

TEST(QuorvProgram, RejectsBadSwitchesWithAClearLine) {
  testing_support::TempDir dir;
  const std::string in = dir.write("s_in.txt", "# c\n 1 1 0.5 1\n 1 2.0 a\n 1 1 1.0\n");
  // Each bad switch, whether unknown, a non-numeric time or a negative gap, must end with status 2
  // and empty a previously written solution.
  for (const std::string bad : {"-x 5", "-t abc", "-g -1"}) {
    dir.write("s_in.sol", "old answer\n");
    EXPECT_EQ(run("\"" + in + "\" " + bad, dir.file("log")), 2);
    const std::string log = dir.read("log");
    EXPECT_NE(log.find("Quorv: "), std::string::npos) << log;
    // The first two characters are the switch's name: "-t" from "-t abc".
    EXPECT_NE(log.find(bad.substr(0, 2)), std::string::npos) << log;
    EXPECT_NE(log.find("; use -t seconds, -n nodes, -g percent\n"), std::string::npos) << log;
    EXPECT_EQ(dir.read("s_in.sol"), "");
  }
  // Beyond containing the pieces checked above, an unknown switch must produce this exact single
  // line and nothing else.
  EXPECT_EQ(run("\"" + in + "\" -x 5", dir.file("log")), 2);
  EXPECT_EQ(dir.read("log"), "Quorv: unknown switch -x; use -t seconds, -n nodes, -g percent\n");
}

// The solution file's name comes from the problem file's: when both lead to
// one file, nothing is written, whatever else is wrong.
TEST(QuorvProgram, ProblemFileThatIsItsOwnSolutionFileIsLeftWhole) {
  testing_support::TempDir dir;
  const std::string problem = "# c\n 1 1 0.5 1\n 1 2.0 a\n 1 1 1.0\n";
  dir.write("x.sol", problem);
  dir.write("y_in.txt", problem);
  // The symlink makes y_in.txt's solution name lead back to the problem itself; x.sol is taken to
  // be its own solution file.
  std::filesystem::create_symlink(dir.file("y_in.txt"), dir.file("y_in.sol"));
  for (const auto& [name, switches] :
       std::vector<std::pair<std::string, std::string>>{{"x.sol", ""}, {"x.sol", " -x 5"}, {"y_in.txt", " -t 60"}}) {
    // A bad switch such as "-x 5" still gets the self-overwrite message with status 2, and neither
    // file may change.
    EXPECT_EQ(run("\"" + dir.file(name) + "\"" + switches, dir.file("log")), 2) << name << switches;
    EXPECT_NE(dir.read("log").find("itself: writing it would destroy the problem"), std::string::npos)
        << dir.read("log");
    EXPECT_EQ(dir.read("x.sol"), problem);
    EXPECT_EQ(dir.read("y_in.txt"), problem);
  }
}

// The candidates' matrix has an eigenvalue of -0.5: the relaxation bounds
// nothing, and neither the output nor the file may call the result optimal.
TEST(QuorvProgram, MatrixNotPositiveSemidefiniteSaysTheGapIsNotProven) {
  testing_support::TempDir dir;
  const std::string in =
      dir.write("np_in.txt", "# c\n3 2 0.6 3\n1 1.0 a\n2 2.0 b\n3 3.0 c\n1 1 1\n2 2 1\n3 3 1\n1 2 1.5\n2 3 0.9\n");
  ASSERT_EQ(run("\"" + in + "\"", dir.file("log")), 0) << dir.read("log");
  const auto sol = lines_of(dir.read("np_in.sol"));
  ASSERT_GE(sol.size(), 2u);
  EXPECT_EQ(sol[0], "Search ended, gap not proven (A not positive semidefinite)");
  const std::string log = dir.read("log");
  EXPECT_EQ(log.find("Optimal"), std::string::npos) << log;
  // With values 1, 2 and 3 and two to choose, the best pair is worth 2.0 + 3.0 = 5; no bound of
  // that kind may be reported as proven.
  EXPECT_EQ(log.find("bound 5"), std::string::npos) << log;
  EXPECT_NE(log.find("no proven bound: the candidates' relationship matrix is not positive semidefinite"),
            std::string::npos)
      << log;
  // Nor can it prove that no selection meets a limit.
  const std::string none =
      dir.write("np_in.txt", "# c\n3 2 0.01 3\n1 1.0 a\n2 2.0 b\n3 3.0 c\n1 1 1\n2 2 1\n3 3 1\n1 2 1.5\n2 3 0.9\n");
  EXPECT_EQ(run("\"" + none + "\"", dir.file("log")), 1) << dir.read("log");
  EXPECT_EQ(dir.read("np_in.sol"), "");
  EXPECT_EQ(dir.read("log").find("(proven"), std::string::npos) << dir.read("log");
  EXPECT_NE(dir.read("log").find("not proven that none exists"), std::string::npos) << dir.read("log");
}

TEST(QuorvProgram, CountsTheFileCannotHoldEndWithAMessage) {
  testing_support::TempDir dir;
  const std::string in = dir.write("huge_in.txt", "#\n2000000000 1 0.1 2000000000\n");
  EXPECT_EQ(run("\"" + in + "\"", dir.file("log")), 2);
  EXPECT_NE(dir.read("log").find("line 2: NT of 2000000000 records cannot fit"), std::string::npos) << dir.read("log");
  EXPECT_EQ(dir.read("huge_in.sol"), "");
}

// Sanitizers reserve far more address space than the limit below allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Clang reports sanitizers only through __has_feature, which is tested in a nested #if so
// compilers without it never evaluate the call.
constexpr bool kAddressSpaceLimitWorks = false;
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
constexpr bool kAddressSpaceLimitWorks = true;
#endif

// 4,000 candidates need a block of 128 MB; the program gets 100 MB of
// address space.
TEST(QuorvProgram, MemoryThatCannotBeHadIsAClearFailure) {
  if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "address-space limits do not work under a sanitizer";
  testing_support::TempDir dir;
  // Header: 4000 candidates, 20 to choose, a limit of 0.05 and 4000 matrix entries. A 4000 x 4000
  // matrix of doubles takes 16,000,000 × 8 = 128 MB.
  std::string text = "# c\n        4000          20  5.000000000000000E-002        4000\n";
  char line[64];
  for (int i = 1; i <= 4000; ++i) {
    // Fixed-width record lines: the number, a value of 1.0 and a name x<i>.
    std::snprintf(line, sizeof line, "%12d%15.7G x%d\n", i, 1.0, i);
    text += line;
  }
  for (int i = 1; i <= 4000; ++i) {
    // Only diagonal entries are written, one per candidate, each 1.0.
    std::snprintf(line, sizeof line, "%12d%12d%24.15G\n", i, i, 1.0);
    text += line;
  }
  const std::string in = dir.write("mem_in.txt", text);
  // The shell only sets the limit; the runner starts it as any other program.
  const testing_support::RunResult r = testing_support::run_capture(
      {"/bin/sh", "-c", "ulimit -v 100000 && exec \"$0\" \"$1\"", testing_support::program_path("Quorv.exe"), in});
  std::ofstream(dir.file("log")) << r.out << r.err;
  // Because exec replaces the shell, the status is the program's own; 4 marks the failed
  // allocation. ulimit -v counts KiB, so 100000 is about 100 MB, less than the 128 MB block.
  EXPECT_EQ(r.status, 4) << dir.read("log");
  EXPECT_NE(dir.read("log").find("cannot allocate the 4000 x 4000 relationship matrix of the candidates (128 MB)"),
            std::string::npos)
      << dir.read("log");
  // A failed allocation must still leave the solution file empty.
  EXPECT_EQ(dir.read("mem_in.sol"), "");
}

}  // namespace
}  // namespace quorv
