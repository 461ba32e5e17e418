// Whole runs of tavro and its solver programs from command files, checked
// against figures computed here independently: the copies add up, bounds
// hold, the coancestry limit is kept, and the summary reports the group's
// true coancestry, status number, inbreeding and average value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "e2e/whole_run_support.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

// Everything one run leaves for the checks: the process result, the data as read back, the
// solution rows and the log text.
struct Outcome {
  testing_support::RunResult run;
  std::vector<Record> data;
  std::vector<SolutionRow> solution;
  std::string log;
};

// Copies the data under its own file name, writes the command file naming it, runs and reads the
// outputs back without looking at the status, which check_common asserts first.
Outcome run_selection(const TempDir& dir, const std::string& data_source, Settings s) {
  const std::string name = std::filesystem::path(data_source).filename().string();
  std::filesystem::copy_file(data_source, dir.file(name));
  s.datafile = name;
  dir.write("run.cmd", command_file(s));
  Outcome o;
  o.run = run_capture({program_path("tavro"), "run.cmd"}, "", dir.path());
  o.data = read_data(dir.file(name));
  // The name up to its last dot is the output root: warcolak5400.csv gives
  // warcolak5400_solution.csv for csv output and warcolak5400_log.txt; a name with no dot is used
  // whole.
  const std::string root = name.substr(0, name.rfind('.'));
  o.solution = read_solution(dir.file(root + (s.outformat == 1 ? "_solution.csv" : "_solution.txt")), s.flagtype == 1,
                             s.outformat == 1);
  o.log = dir.read(root + "_log.txt");
  return o;
}

// The checks every completed run must pass.
void check_common(const Outcome& o, const Settings& s) {
  ASSERT_EQ(o.run.status, 0) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find("\nAll done!!\n"), std::string::npos);
  // Solution rows must come one per record in data order, since the loop pairs them with the data
  // by index.
  ASSERT_EQ(o.solution.size(), o.data.size());
  std::vector<double> copies(o.data.size());
  int census = 0, unique = 0;
  double value = 0;
  for (size_t i = 0; i < o.data.size(); ++i) {
    EXPECT_EQ(o.solution[i].id, o.data[i].id);
    copies[i] = o.solution[i].freq;
    if (o.solution[i].freq != 0) {
      ++unique;
      census += o.solution[i].freq;
      value += o.solution[i].freq * o.data[i].value;
      // A selected record must have a positive maximum, that is, be a candidate.
      EXPECT_GT(o.data[i].max, 0) << "record " << i + 1 << " is no candidate";
    }
  }
  const auto fig = summary_figures(o.log);
  ASSERT_TRUE(fig.count("Group coancestry of selected group")) << o.log;
  // The summary is held against figures rebuilt from the counts: coancestry from the pedigree,
  // status number 1/(2 gc) (gc = 0.25 gives 2), gene diversity 1 - gc, average inbreeding, and
  // value per copy.
  EXPECT_EQ(fig.at("Total number of identities in pedigree"), static_cast<double>(o.data.size()));
  EXPECT_EQ(fig.at("Number of unique selected individuals"), unique);
  EXPECT_EQ(fig.at("Census number of selected group"), census);
  const double gc = group_coancestry(o.data, copies);
  EXPECT_NEAR(fig.at("Group coancestry of selected group"), gc, 1e-4 * gc);
  EXPECT_NEAR(fig.at("Status number of selected group"), 1 / (2 * gc), 1e-4 / (2 * gc));
  EXPECT_NEAR(fig.at("Proportional gene diversity of selected group"), 1 - gc, 1e-4);
  EXPECT_NEAR(fig.at("Average inbreeding of selected group"), average_inbreeding(o.data, copies), 1e-5);
  // The tolerance is relative to the average value but never below 1e-4.
  EXPECT_NEAR(fig.at("Average genetic value of selected group"), value / census,
              1e-4 * std::max(1.0, std::fabs(value / census)));
  // The screen shows the same summary as the log.
  EXPECT_NE(o.run.out.find(" Group coancestry of selected group ="), std::string::npos);
  (void)s;
}

void check_equal(const Outcome& o, const Settings& s) {
  check_common(o, s);
  int chosen = 0;
  std::vector<double> copies(o.data.size());
  for (size_t i = 0; i < o.solution.size(); ++i) {
    // Each record is taken once or not at all, exactly nx are taken, and the group's coancestry
    // keeps within the limit up to 1e-9 relative.
    EXPECT_TRUE(o.solution[i].freq == 0 || o.solution[i].freq == 1);
    chosen += o.solution[i].freq;
    copies[i] = o.solution[i].freq;
  }
  EXPECT_EQ(chosen, s.nx);
  EXPECT_LE(group_coancestry(o.data, copies), s.c * (1 + 1e-9));
}

// adjusted is set for rounding methods 1 and 2; for them the counts must add up exactly to nx and
// may stray further from the shares.
void check_unequal(const Outcome& o, const Settings& s, bool adjusted) {
  check_common(o, s);
  std::vector<double> shares(o.data.size());
  double total = 0;
  int census = 0;
  // A share of 2.3 must round to 2 under method 0 (off by 0.3, within 0.5), while the adjusted
  // methods may give 1, 2 or 3 (within 1.5) but not 4.
  for (size_t i = 0; i < o.solution.size(); ++i) {
    // A record's share of copies is its proportion times nx; it must stay under its maximum, and
    // above its minimum when minflag is set, with 1e-5 relative and absolute slack.
    const double share = o.solution[i].proportion * s.nx;
    shares[i] = o.solution[i].proportion;
    total += o.solution[i].proportion;
    census += o.solution[i].freq;
    EXPECT_LE(share, o.data[i].max * (1 + 1e-5) + 1e-5) << "record " << i + 1;
    if (s.minflag) {
      EXPECT_GE(share, o.data[i].min * (1 - 1e-5) - 1e-5) << "record " << i + 1;
    }
    // The rounding moves a count by at most one from the nearest whole number.
    EXPECT_LE(std::fabs(o.solution[i].freq - share), adjusted ? 1.5 : 0.5 + 1e-6) << "record " << i + 1;
  }
  // The proportions sum to 1 within 1e-5.
  EXPECT_NEAR(total, 1.0, 1e-5);
  if (adjusted) {
    EXPECT_EQ(census, s.nx);
  }
  // The limit holds for the solver's proportions (written to 7 digits).
  EXPECT_LE(group_coancestry(o.data, shares), s.c * (1 + 1e-5));
}

TEST(WholeRun, SmallPedigreeEqualContributionsFindsTheBestFeasibleGroup) {
  TempDir dir;
  Settings s;
  s.nx = 4;
  s.c = 0.19;
  const Outcome o = run_selection(dir, examples_dir() + "/small/ped.txt", s);
  check_equal(o, s);
  // Every group of four among the six candidates, enumerated.
  double best = -1e300;
  // Bit k selects record index 4+k, the six records from the fifth on; the 15 masks with four bits
  // set are every group of four, and the best total value among those within the limit is kept.
  for (int mask = 0; mask < 64; ++mask) {
    if (__builtin_popcount(static_cast<unsigned>(mask)) != 4) continue;
    std::vector<double> w(o.data.size());
    double v = 0;
    for (int k = 0; k < 6; ++k)
      if (mask & (1 << k)) {
        w[static_cast<size_t>(4 + k)] = 1;
        v += o.data[static_cast<size_t>(4 + k)].value;
      }
    if (group_coancestry(o.data, w) <= s.c) best = std::max(best, v);
  }
  double got = 0;
  for (size_t i = 0; i < o.solution.size(); ++i) got += o.solution[i].freq * o.data[i].value;
  // The chosen group's total value, not its average, must equal that best one.
  EXPECT_DOUBLE_EQ(got, best);
}

// Each rounding method runs in a fresh folder; method 1 also writes csv output so that reader path
// is checked.
TEST(WholeRun, SmallPedigreeUnequalContributionsEachRounding) {
  for (int round : {0, 1, 2}) {
    SCOPED_TRACE("rounding " + std::to_string(round));
    TempDir dir;
    Settings s;
    s.flagtype = 1;
    s.nx = 6;
    s.c = 0.17;
    s.line10 = std::to_string(round);
    s.outformat = round == 1 ? 1 : 0;
    const Outcome o = run_selection(dir, examples_dir() + "/small/ped.txt", s);
    check_unequal(o, s, round != 0);
    EXPECT_NE(o.log.find(" Total iterations required to find optimum ="), std::string::npos);
  }
}

// A larger public pedigree under unequal contributions with rounding 2, checked against the
// independent figures.
TEST(WholeRun, PublicPedigreeGg6000UnequalContributions) {
  TempDir dir;
  Settings s;
  s.flagtype = 1;
  s.nx = 50;
  s.c = 0.015;
  s.line10 = "2";
  const Outcome o = run_selection(dir, shared_data_dir() + "/gg6000.txt", s);
  check_unequal(o, s, true);
}

TEST(WholeRun, PublicPedigreeWarcolakUnequalWithMinimumAsCsv) {
  TempDir dir;
  Settings s;
  s.flagtype = 1;
  s.nx = 60;
  s.c = 0.01;
  // With the minimum flag the data's sixth column is read and every share must also reach its
  // minimum.
  s.minflag = 1;
  s.line10 = "1";
  s.outformat = 1;
  const Outcome o = run_selection(dir, shared_data_dir() + "/warcolak5400.csv", s);
  check_unequal(o, s, true);
}

TEST(WholeRun, PublicPedigreeGg6000EqualContributionsIsProven) {
  // With Quorv.exe's default limits the 0.5 % gap is proven at this limit.
  TempDir dir;
  Settings s;
  s.nx = 50;
  s.c = 0.017;
  const Outcome o = run_selection(dir, shared_data_dir() + "/gg6000.txt", s);
  check_equal(o, s);
  // The log must report the solution as optimal within the gap.
  EXPECT_NE(o.log.find(" Optimal within gap"), std::string::npos) << o.log;
}

TEST(WholeRun, PublicPedigreeWarcolakEqualContributionsAsCsvWithCleanUp) {
  TempDir dir;
  Settings s;
  s.nx = 60;
  s.c = 0.01;
  // The tenth line is passed to the equal-contribution solver as its switches.
  s.line10 = " -t 20 -n 2000";
  s.outformat = 1;
  s.clean = 1;
  const Outcome o = run_selection(dir, shared_data_dir() + "/warcolak5400.csv", s);
  check_equal(o, s);
  // With clean-up on, the run reports two files deleted and the solver's two work files are gone.
  EXPECT_NE(o.run.out.find("            2 files have been deleted \n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("warcolak5400_in.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("warcolak5400_in.sol")));
}

}  // namespace
}  // namespace e2e
