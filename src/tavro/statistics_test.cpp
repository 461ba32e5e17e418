/*
 * Checks the statistics stage piece by piece on small pedigrees of founders written straight into
 * storage. tally_selected and rounding_note run over tables of cases, summary_lines runs on an
 * empty group, and group_statistics runs whole against a captured console and a log file in a
 * temporary folder. StageFixture opens that log with one earlier line, so the tests can see that
 * the stage appends its heading, summary and note and then closes the file. Tests that fill
 * storage release it again.
 */
#include "tavro/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/stages.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::read_file;
using testing_support::TempDir;

// Founders (no known parents) with the given copies and values.
void founders(const std::vector<int16_t>& freq, const std::vector<float>& ebv) {
  // Releases any earlier storage and sets it up for z records, indexed from 1; FX is left to the
  // caller, and no record is given parents here.
  storage::release_all();
  const auto z = static_cast<int32_t>(freq.size());
  storage::storage_setup(z, 2);
  for (int32_t i = 1; i <= z; ++i) {
    storage::FREQ(i) = freq[static_cast<size_t>(i - 1)];
    storage::EBV(i) = ebv[static_cast<size_t>(i - 1)];
  }
}

// Traced: {3, 0, 1} with EBV {10, 99, 20} skips the unselected 99 and gives (30 + 20) / 4 = 12.5;
// a FREQ of -1 still adds to NUNIQUE and takes one from the census.
TEST(Tally, CopyWeightedCountsAndAverages) {
  struct Case {
    const char* name;
    std::vector<int16_t> freq;
    std::vector<float> ebv;
    std::vector<double> fx;
    int32_t census, unique;
    double avgebv, avgf;
  };
  const std::vector<Case> cases = {
      {"one founder, 3 copies", {3}, {7.5f}, {1.0}, 3, 1, 7.5, 0.0},
      {"10 x 3 and 20 x 1, one unselected", {3, 0, 1}, {10, 99, 20}, {1, 1, 1}, 4, 2, 12.5, 0.0},
      {"inbred members weigh by copies", {2, 2, 0}, {1, 1, 1}, {1.25, 1.0, 2.0}, 4, 2, 1.0, 0.125},
      {"a negative count still counts", {2, -1}, {4, 1}, {1, 1}, 1, 2, 7.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    founders(c.freq, c.ebv);
    // FX is written only after founders, whose release and setup would lose anything written
    // before.
    for (size_t i = 0; i < c.fx.size(); ++i) storage::FX(static_cast<int64_t>(i + 1)) = c.fx[i];
    GroupStatistics s;
    tally_selected(static_cast<int32_t>(c.freq.size()), s);
    EXPECT_EQ(s.NCENSUS, c.census);
    EXPECT_EQ(s.NUNIQUE, c.unique);
    EXPECT_DOUBLE_EQ(s.AVGEBV, c.avgebv);
    EXPECT_DOUBLE_EQ(s.AVGF, c.avgf);
  }
  storage::release_all();
}

// A default record has NCENSUS 0, so the status line gives way to kNoneSelected and both averages
// go; GENDIV is set only to show that its line still prints its field.
TEST(Summary, NoSelectionReplacesTheUndefinedFigures) {
  GroupStatistics s;
  s.Z = 5;
  s.GENDIV = 1.0;
  const auto lines = summary_lines(s);
  const std::vector<std::string> want = {
      " Total number of identities in pedigree =                5",
      " Number of unique selected individuals =                 0",
      " Census number of selected group =                       0",
      kNoneSelected,
      " Group coancestry of selected group =               0.0000E+00",
      " Self coancestry of selected group =                0.0000E+00",
      " Pair-wise coancestry of selected group =           0.0000E+00",
      " Proportional gene diversity of selected group =    1.0000E+00",
  };
  EXPECT_EQ(lines, want);
}

// Members are built in declaration order, so dir and con exist before run is handed con's console;
// the destructor frees what founders set up.
struct StageFixture {
  StageFixture() : run(con.console()) {}
  ~StageFixture() { storage::release_all(); }
  // The earlier line lets the tests check that the stage adds to the open log after what is
  // already there.
  void start(int32_t z) {
    run.NT = z;
    run.LOGFILE = dir.file("ped_log.txt");
    open_for_writing(run.log, run.LOGFILE);
    run.log << "earlier lines\n";
  }
  TempDir dir;
  CapturedConsole con;
  Run run;
};

// One founder with 3 copies: group coancestry 0.5 gives status number 1 / (0.5 + 0.5) = 1 and gene
// diversity 1 - 0.5 = 0.5.
TEST(GroupStatisticsStage, OneFounderWithThreeCopies) {
  StageFixture f;
  founders({3}, {7.5f});
  f.start(1);
  group_statistics(f.run);
  const std::string summary =
      " Total number of identities in pedigree =                1\n"
      " Number of unique selected individuals =                 1\n"
      " Census number of selected group =                       3\n"
      " Status number of selected group =                  1.0000E+00\n"
      " Group coancestry of selected group =               5.0000E-01\n"
      " Self coancestry of selected group =                5.0000E-01\n"
      " Pair-wise coancestry of selected group =           0.0000E+00\n"
      " Proportional gene diversity of selected group =    5.0000E-01\n"
      " Average inbreeding of selected group =             0.0000E+00\n"
      " Average genetic value of selected group =          7.5000E+00\n";
  EXPECT_EQ(f.con.screen(), summary);
  // The log keeps its earlier line, then the heading with the trimmed file name indented 10
  // blanks, a blank line, and the same summary as the screen.
  EXPECT_EQ(read_file(f.run.LOGFILE),
            "earlier lines\n\n*** Log file for selection is: \n          " + f.run.LOGFILE + "\n\n" + summary);
  // The stage closes the log as its last step.
  EXPECT_FALSE(f.run.log.is_open());
}

// Each listed line need only appear somewhere, on screen and in the log; two unrelated founders
// give coancestry 0.25, status number 1 / 0.5 = 2, diversity 0.75 and average value (1 + 3) / 2 =
// 2.
TEST(GroupStatisticsStage, FiguresOfSmallGroups) {
  struct Case {
    const char* name;
    std::vector<int16_t> freq;
    std::vector<float> ebv;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"two unrelated founders",
       {1, 1},
       {1, 3},
       {" Status number of selected group =                  2.0000E+00",
        " Group coancestry of selected group =               2.5000E-01",
        " Proportional gene diversity of selected group =    7.5000E-01",
        " Average genetic value of selected group =          2.0000E+00"}},
      {"10 with 3 copies, 20 with 1, one unselected",
       {3, 1, 0},
       {10, 20, 50},
       {" Total number of identities in pedigree =                3",
        " Number of unique selected individuals =                 2",
        " Census number of selected group =                       4",
        " Average genetic value of selected group =          1.2500E+01"}},
      {"nobody selected",
       {0, 0},
       {1, 2},
       {" Census number of selected group =                       0", kNoneSelected}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageFixture f;
    founders(c.freq, c.ebv);
    f.start(static_cast<int32_t>(c.freq.size()));
    group_statistics(f.run);
    for (const auto& l : c.lines) {
      EXPECT_NE(f.con.screen().find(l + "\n"), std::string::npos) << l;
      EXPECT_NE(read_file(f.run.LOGFILE).find(l + "\n"), std::string::npos) << l;
    }
  }
}

// Each case's expected note is built from the heading, its own lines and the closing advice, with
// the advice dropped only when round is 1; a case with no lines expects an empty note. The census
// size is 100 throughout.
TEST(RoundingNote, SaysWhatTheCopiesMiss) {
  const std::string head = "*** NOTE: the shares meet the request, but the rounded copies do not:";
  const std::string tail = "    rounding method 1 usually stays closest to the limit and the census size";
  struct Case {
    const char* name;
    double C, NSX;
    double AVGC;
    int32_t NCENSUS;
    std::vector<std::string> lines;  // between the heading and the closing line; none: no note
    int16_t round = 0;
  };
  // An excess of 1e-9 stays within the relative tolerance of 1e-6 and gives no note; the status
  // case traces as 1 / (2 x 0.02) = 25, below the minimum of 30.
  const Case cases[] = {
      {"at the limit, census met", 0.015, 0.0, 0.015, 100, {}},
      {"above only by the solver's tolerance", 0.015, 0.0, 0.015 * (1.0 + 1.0e-9), 100, {}},
      {"coancestry above the limit",
       0.015,
       0.0,
       0.0220,
       100,
       {"    group coancestry of the copies   2.2000E-02 is above the limit   1.5000E-02"}},
      {"limit given as a status number",
       1.0 / 60.0,
       30.0,
       0.02,
       100,
       {"    status number of the copies   2.5000E+01 is below the minimum   3.0000E+01"}},
      {"copies short of the census",
       0.015,
       0.0,
       0.01,
       69,
       {"    the copies add up to 69, not to the census size of 100"}},
      {"both",
       0.005,
       0.0,
       0.0081,
       101,
       {"    group coancestry of the copies   8.1000E-03 is above the limit   5.0000E-03",
        "    the copies add up to 101, not to the census size of 100"}},
      // Widest figures: every line still fits in 80 columns.
      {"extreme figures",
       1.0e-300,
       0.0,
       1.0e-200,
       -2147483647,
       {"    group coancestry of the copies   1.0000-200 is above the limit   1.0000-300",
        "    the copies add up to -2147483647, not to the census size of 100"}},
      {"after method 1, no advice to use it",
       0.015,
       0.0,
       0.0220,
       99,
       {"    group coancestry of the copies   2.2000E-02 is above the limit   1.5000E-02",
        "    the copies add up to 99, not to the census size of 100"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroupStatistics s;
    s.AVGC = c.AVGC;
    // The status number is derived as group_statistics derives it, so it agrees with AVGC.
    s.STATNUM = 1.0 / (c.AVGC + c.AVGC);
    s.NCENSUS = c.NCENSUS;
    std::vector<std::string> want;
    if (!c.lines.empty()) {
      want = {"", head};
      want.insert(want.end(), c.lines.begin(), c.lines.end());
      if (c.round != 1) want.push_back(tail);
    }
    const std::vector<std::string> got = rounding_note(100, c.C, c.NSX, c.round, s);
    EXPECT_EQ(got, want);
    // Every line must fit in 80 columns, the extreme figures included.
    for (const std::string& l : got) EXPECT_LE(l.size(), 80u) << l;
  }
}

// NX 3 equals the census of 3, so the note has only the coancestry line; with FLAGTYPE 0 the
// output must end at the last summary line.
TEST(GroupStatisticsStage, TheRoundingNoteFollowsTheSummaryOnTheUnequalPathOnly) {
  // One founder with 3 copies: group coancestry 0.5, above a limit of 0.25.
  const std::string note =
      "\n"
      "*** NOTE: the shares meet the request, but the rounded copies do not:\n"
      "    group coancestry of the copies   5.0000E-01 is above the limit   2.5000E-01\n"
      "    rounding method 1 usually stays closest to the limit and the census size\n";
  const std::string last = " Average genetic value of selected group =          7.5000E+00\n";
  for (const int16_t flagtype : {int16_t{1}, int16_t{0}}) {
    SCOPED_TRACE(flagtype);
    StageFixture f;
    founders({3}, {7.5f});
    f.run.set.FLAGTYPE = flagtype;
    f.run.set.NX = 3;
    f.run.set.C = 0.25;
    f.start(1);
    group_statistics(f.run);
    const std::string end = flagtype == 1 ? last + note : last;
    const std::string screen = f.con.screen();
    const std::string log = read_file(f.run.LOGFILE);
    // Only the tails of screen and log are compared, so the summary lines above need not be
    // repeated.
    EXPECT_EQ(screen.substr(screen.size() - end.size()), end);
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
  }
}

}  // namespace
}  // namespace tavro
