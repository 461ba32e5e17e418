/*
 * Tests the equal-contributions path from the candidate and matrix line layouts, through the whole
 * problem file and its removal when memory runs out, to solver runs with a shell script as
 * Quorv.exe and the reading of its solution into FREQ. The tests share the global storage arrays:
 * load() releases everything and sets storage up again for a pedigree, RunFixture fills the Run
 * fields that write_problem_file and the solver stages read, and its destructor releases all
 * storage so that the next test starts empty. Failure cases expect platform::ProgramStop, thrown
 * by the console's wait-and-stop.
 */
#include "tavro/equal_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/failing_allocations.h"
#include "support/temp_dir.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::read_file;
using testing_support::TempDir;

// A candidate line is the free layout of its three values.
TEST(CandidateLine, IsTheFreeLayoutOfItsValues) {
  std::string line;
  append_candidate_line(line, 5, 12.5f, "1x2");
  // The expected text comes from lines(), the same layout split at its wrap points; a
  // three-character label fits beside the numbers, so exactly one line is expected.
  const auto lines = textio::FreeLayout().add(int32_t{5}).add(12.5f).add("1x2").lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(line, lines[0] + "\n");
}

// The expected strings show the rule: a label of up to 52 characters stays on the head's line (27
// + 1 + 52 = 80), 53 is split after 52, and from 54 on the label starts a continuation line of a
// blank and at most 79 characters, further lines following for longer labels.
TEST(CandidateLine, FamilyLabelsWrapAtEightyCharacters) {
  const std::string head = "           5   12.50000    ";  // 27 characters
  // Letters cycle a to z, so a split at the wrong place shows up as a wrong letter at the start of
  // a continuation line.
  auto label = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
  };
  struct Case {
    size_t length;
    std::string want;
  };
  const std::string l52 = label(52), l53 = label(53), l54 = label(54), l79 = label(79), l80 = label(80),
                    l170 = label(170);
  const std::vector<Case> cases = {
      {3, head + " abc\n"},
      {52, head + " " + l52 + "\n"},
      {53, head + " " + l53.substr(0, 52) + "\n " + l53.substr(52) + "\n"},
      {54, head + "\n " + l54 + "\n"},
      {79, head + "\n " + l79 + "\n"},
      {80, head + "\n " + l80.substr(0, 79) + "\n " + l80.substr(79) + "\n"},
      {170, head + "\n " + l170.substr(0, 79) + "\n " + l170.substr(79, 79) + "\n " + l170.substr(158) + "\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_candidate_line(out, 5, 12.5f, c.length == 3 ? "abc" : label(c.length));
    EXPECT_EQ(out, c.want) << c.length;
  }
}

// The lower triangle holds 7.0 in every cell, so any line with 7 would mean it was read; the zero
// is skipped, the negative -0.5 kept, and the NaN skipped because the filter keeps only values
// that are above or below zero, which a NaN never is.
TEST(MatrixLines, NonZeroUpperTriangleRowByRow) {
  storage::A.allocate(3);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double a[3][3] = {{1.0, 0.0, -0.5}, {7.0, nan, 0.25}, {7.0, 7.0, 1.5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) storage::A(i + 1, j + 1) = a[i][j];
  std::ostringstream out;
  write_matrix_lines(out, 3, "p_in.txt");
  // A is global storage, so it is released here, before the check, and not left allocated for the
  // later tests.
  storage::A.release();
  EXPECT_EQ(out.str(),
            "           1           1   1.00000000000000     \n"
            "           1           3 -0.500000000000000     \n"
            "           2           3  0.250000000000000     \n"
            "           3           3   1.50000000000000     \n");
}

// Records 1 and 2 founders, 3 their offspring. FAMILY, EBV and MAXC as the
// data-file stage leaves them.
struct Pedigree {
  // Parallel vectors, one entry per record in record order; "0" as a parent means unknown.
  std::vector<std::string> id, mother, father;
  std::vector<float> ebv, maxc;
};

void load(const Pedigree& p, int32_t nx) {
  // Storage from an earlier test is released first, since storage_setup sizes the arrays anew for
  // this pedigree.
  storage::release_all();
  const auto nt = static_cast<int32_t>(p.id.size());
  storage::storage_setup(nt, nx);
  std::vector<std::string> ids = p.id;
  for (int32_t i = 1; i <= nt; ++i) {
    const auto k = static_cast<size_t>(i - 1);
    storage::INDID(i) = p.id[k];
    storage::FEMALEID(i) = p.mother[k];
    storage::MALEID(i) = p.father[k];
    storage::EBV(i) = p.ebv[k];
    storage::MAXC(i) = p.maxc[k];
    // Founders get "0x" and their own identity, offspring "mother x father", e.g. record 3 of
    // kTrio gets "1x2".
    storage::FAMILY(i) = p.mother[k] == "0" ? "0x" + p.id[k] : p.mother[k] + "x" + p.father[k];
    // A parent's record number is its position in the identity list counted from 1; "0", which no
    // record carries, gives 0.
    auto number = [&](const std::string& who) -> int32_t {
      for (size_t m = 0; m < ids.size(); ++m)
        if (ids[m] == who) return static_cast<int32_t>(m + 1);
      return 0;
    };
    storage::FEMALE(i) = number(p.mother[k]);
    storage::MALE(i) = number(p.father[k]);
  }
}

// Only record 3 has MAXC above 0, so it is the one candidate; record 2's -1 shows that a negative
// limit does not count either.
const Pedigree kTrio = {{"1", "2", "3"}, {"0", "0", "1"}, {"0", "0", "2"}, {1.0f, 2.0f, 12.5f}, {0.0f, -1.0f, 3.0f}};

struct RunFixture {
  // Members are built in declaration order, dir, con, run, so the console exists before Run takes
  // it; the typed text is what the console will read as input.
  explicit RunFixture(const Pedigree& p, int32_t nx, const std::string& typed = "") : con(typed), run(con.console()) {
    load(p, nx);
    run.NT = static_cast<int32_t>(p.id.size());
    run.set.NX = nx;
    run.set.C = 0.0125;
    // Counted with the same MAXC > 0 test that write_problem_file uses to pick candidate lines, so
    // the header count and the lines agree.
    for (int32_t i = 1; i <= run.NT; ++i)
      if (storage::MAXC(i) > 0) ++run.NCAND;
    run.ROOTNAME = dir.file("ped");
    run.MILPIN = run.ROOTNAME + "_in.txt";
    run.MILPSOL = run.ROOTNAME + "_in.sol";
  }
  ~RunFixture() { storage::release_all(); }

  TempDir dir;
  CapturedConsole con;
  Run run;
};

TEST(ProblemFile, ThreeRecordsByteForByte) {
  RunFixture f(kTrio, 2);
  write_problem_file(f.run);
  // Header: NT 3, NX 2, C 0.0125 and one candidate. The matrix has the founders' diagonal 1.0, 0.5
  // between the offspring and each parent and 1.0 for the offspring; founders 1 and 2 are
  // unrelated, so their zero entry gives no line.
  EXPECT_EQ(read_file(f.run.MILPIN), "# " + f.run.MILPIN +
                                         " - input text file for selection with equal contributions\n"
                                         "           3           2  1.250000000000000E-002           1\n"
                                         "           3   12.50000     1x2\n"
                                         "           1           1   1.00000000000000     \n"
                                         "           1           3  0.500000000000000     \n"
                                         "           2           2   1.00000000000000     \n"
                                         "           2           3  0.500000000000000     \n"
                                         "           3           3   1.00000000000000     \n");
  EXPECT_EQ(f.con.screen(), "*** Generating file for input into solver: " + f.run.MILPIN +
                                "\n\n*** A moment while we prepare the A-matrix ... \n");
  // The lease releases A once its lines are written.
  EXPECT_FALSE(storage::A.allocated());
}

TEST(ProblemFile, NoCandidatesAndLongLabels) {
  Pedigree none = kTrio;
  none.maxc = {0.0f, 0.0f, -0.5f};
  RunFixture f(none, 2);
  write_problem_file(f.run);
  const std::string text = read_file(f.run.MILPIN);
  const size_t line2 = text.find('\n') + 1;
  EXPECT_EQ(text.substr(line2, 61), "           3           2  1.250000000000000E-002           0\n");
  EXPECT_EQ(text.substr(line2 + 61, 49), "           1           1   1.00000000000000     \n");

  // Record 2 has MAXC 0 and no line of its own, but record 3's family label "1x" plus sixty F's is
  // 62 characters, beyond 52, so it goes to a continuation line; 0.05f is written as the float's
  // nearest decimal, 5.0000001E-02.
  Pedigree longer = {{"1", std::string(60, 'F'), "3"},
                     {"0", "0", "1"},
                     {"0", "0", std::string(60, 'F')},
                     {1.0f, 2.0f, 0.05f},
                     {1.0f, 0.0f, 1.0f}};
  RunFixture g(longer, 2);
  write_problem_file(g.run);
  const std::string t2 = read_file(g.run.MILPIN);
  EXPECT_NE(t2.find("           1   1.000000     0x1\n"
                    "           3  5.0000001E-02\n"
                    " 1x" +
                    std::string(60, 'F') + "\n"),
            std::string::npos);
}

// Memory that runs out while the problem file is written: the candidate lines'
// buffer, or the relationship matrix. The unfinished file is not left behind.
TEST(ProblemFile, AFileThatCannotBeWrittenWholeIsRemoved) {
  struct Case {
    const char* name;
    int32_t records;
    size_t fail_from;  // bytes
  };
  // 3000 candidate lines of about 40 bytes are about 120000 bytes, past 64 KiB; 400 x 400 doubles
  // are 1280000 bytes, past 1 MiB (1048576).
  const Case cases[] = {
      {"the candidate lines: 3000 of about 40 bytes", 3000, 64 * 1024},
      {"the matrix: 400 x 400 doubles", 400, 1 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pedigree founders;
    for (int32_t i = 1; i <= c.records; ++i) {
      founders.id.push_back(std::to_string(i));
      founders.mother.push_back("0");
      founders.father.push_back("0");
      founders.ebv.push_back(1.0f);
      // Every founder is a candidate, so the candidate buffer grows with the record count.
      founders.maxc.push_back(1.0f);
    }
    RunFixture f(founders, 2);
    bool failed = false;
    try {
      testing_support::FailingAllocations fail(c.fail_from);
      write_problem_file(f.run);
    } catch (const std::bad_alloc&) {
      failed = true;
    } catch (const textio::TextError&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    // Even after the failure, no half-written problem file may remain and A must be released.
    EXPECT_FALSE(std::filesystem::exists(f.run.MILPIN));
    EXPECT_FALSE(storage::A.allocated());
  }
}

// A stand-in for Quorv.exe: a shell script in its own folder.
std::string stand_in(const TempDir& dir, const std::string& body) {
  ::mkdir(dir.file("solver").c_str(), 0755);
  // The script is made executable so that the process runner can start it as the solver.
  const std::string path = dir.write("solver/Quorv.exe", "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  // The folder is returned with its trailing slash, because run_quorv appends "Quorv.exe" to
  // SOLVERDIR directly.
  return dir.file("solver/");
}

// A script body that writes `solution` next to the problem file and exits with `status`.
std::string writes(const std::string& solution, int status) {
  // The first argument is the problem file, e.g. ped_in.txt, so ${1%.txt}.sol names ped_in.sol,
  // the MILPSOL the fixture set; the quoted EOF keeps the solution text from shell expansion.
  return "cat > \"${1%.txt}.sol\" <<'EOF'\n" + solution + "EOF\nexit " + std::to_string(status) + "\n";
}

// Eight unrelated founders, all candidates; records 4 and 7 carry the highest values, 12 and 13.
const Pedigree kEight = {{"1", "2", "3", "4", "5", "6", "7", "8"},
                         {"0", "0", "0", "0", "0", "0", "0", "0"},
                         {"0", "0", "0", "0", "0", "0", "0", "0"},
                         {1, 2, 3, 12, 5, 6, 13, 8},
                         {1, 1, 1, 1, 1, 1, 1, 1}};

TEST(SolverRun, ExitStatusThreeWithAGoodSolution) {
  RunFixture f(kEight, 2);
  // Exit status 3 is not a failure: only -1 from run_program stops the run.
  f.run.set.SOLVERDIR = stand_in(f.dir, writes("QUORV optimal\n25.0\n4\n7\n", 3));
  equal_contributions(f.run);
  f.run.log.close();
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(storage::FREQ(i), (i == 4 || i == 7) ? 1 : 0) << i;

  // The first solution line is padded to 64 characters and led by a blank: "QUORV optimal" is 13,
  // plus 51 blanks.
  const std::string echo = " QUORV optimal" + std::string(51, ' ');
  // The average is the solution's sum over ZN = NX: 25.0 / 2 = 12.5.
  EXPECT_EQ(read_file(f.dir.file("ped_log.txt")),
            "*** MILP solution data extracted from: \n          " + f.run.MILPSOL + "\n\n" + echo +
                "\n Average genetic value of selected group =          1.2500E+01\n");
  const std::string screen = f.con.screen();
  const std::string tail =
      "\n*** Command line for MILP solver:\n"
      "   " +
      f.run.set.SOLVERDIR + "Quorv.exe " + f.run.MILPIN +
      "\n\n"
      "*** Making external call to Branch-and-Bound MILP solver ... \n"
      " ***Log file for selection is: \n          " +
      f.dir.file("ped_log.txt") +
      "\n\n"
      " Quorv run successful!\n" +
      echo + "\n";
  // Only the end of the screen is compared; the problem-file messages before it are checked in the
  // ProblemFile tests.
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
}

// From the problem file to the closed log: the solution file and the log of
// a whole equal run.
TEST(EqualRun, SolutionFileAndWholeLog) {
  RunFixture f(kEight, 2);
  f.run.set.SOLVERDIR = stand_in(f.dir, writes("QUORV optimal\n25.0\n4\n7\n", 0));
  // OUTFORMAT 1 gives the comma-separated solution file checked below.
  f.run.set.OUTFORMAT = 1;
  equal_contributions(f.run);
  open_solution_file(f.run);
  write_solution_file(f.run);
  group_statistics(f.run);

  std::string solution = "Individual,Female,Male,EBV,Freq,Max\n";
  for (int i = 1; i <= 8; ++i) {
    const std::string ebv[] = {"1.000000", "2.000000", "3.000000", "12.00000",
                               "5.000000", "6.000000", "13.00000", "8.000000"};
    solution += std::to_string(i) + ",0,0," + ebv[i - 1] + "," + ((i == 4 || i == 7) ? "1" : "0") + ",1,\n";
  }
  EXPECT_EQ(read_file(f.dir.file("ped_solution.csv")), solution);

  const std::string logfile = f.dir.file("ped_log.txt");
  // The group statistics follow the MILP lines in the same log; with two unrelated founders the
  // expected gene diversity 0.75 is 1 minus the group coancestry 0.25.
  EXPECT_EQ(read_file(logfile),
            "*** MILP solution data extracted from: \n"
            "          " +
                f.run.MILPSOL +
                "\n"
                "\n"
                " QUORV optimal" +
                std::string(51, ' ') +
                "\n"
                " Average genetic value of selected group =          1.2500E+01\n"
                "\n"
                "*** Log file for selection is: \n"
                "          " +
                logfile +
                "\n"
                "\n"
                " Total number of identities in pedigree =                8\n"
                " Number of unique selected individuals =                 2\n"
                " Census number of selected group =                       2\n"
                " Status number of selected group =                  2.0000E+00\n"
                " Group coancestry of selected group =               2.5000E-01\n"
                " Self coancestry of selected group =                2.5000E-01\n"
                " Pair-wise coancestry of selected group =           0.0000E+00\n"
                " Proportional gene diversity of selected group =    7.5000E-01\n"
                " Average inbreeding of selected group =             0.0000E+00\n"
                " Average genetic value of selected group =          1.2500E+01\n");
}

TEST(SolverRun, IndexRecordsAreReadForTheirFirstValueOnly) {
  RunFixture f(kEight, 3);
  // With NX 3 each read takes one line and uses its first value only: the sum 30.0, then 2, 5
  // after the blank line, and 8; the trailing 1 is never read.
  f.run.set.SOLVERDIR = stand_in(f.dir, writes("x\n  30.0  extra\n2 0.5\n\n5, 1.0\n8\n1\n", 0));
  equal_contributions(f.run);
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(storage::FREQ(i), (i == 2 || i == 5 || i == 8) ? 1 : 0) << i;
}

TEST(SolverRun, SwitchesFollowTheFileNameAfterTwoBlanks) {
  RunFixture f(kEight, 1);
  f.run.set.SWITCHES = " -t 60";
  // The script records its arguments in ped_args, next to the problem file.
  f.run.set.SOLVERDIR = stand_in(f.dir, "echo \"$@\" > \"${1%_in.txt}_args\"\n" + writes("x\n1\n1\n", 0));
  equal_contributions(f.run);
  // echo joins the arguments with one blank, so the script saw the file name and the switch words
  // as separate arguments.
  EXPECT_EQ(read_file(f.dir.file("ped_args")), f.run.MILPIN + " -t 60\n");
  // On screen the command line keeps the two blanks: the file name, the joining blank and the
  // switch's own leading blank.
  EXPECT_NE(f.con.screen().find("   " + f.run.set.SOLVERDIR + "Quorv.exe " + f.run.MILPIN + "  -t 60\n"),
            std::string::npos);
}

// Each failure of the solver contract stops the run after its messages and a wait.
TEST(SolverRun, FailuresStopTheRun) {
  // Untouched: the run stops before the log is opened; Header: only the log's opening lines are
  // written; Any: the log is not checked.
  enum class Log { Untouched, Header, Any };
  struct Case {
    const char* name;
    std::string script;  // empty: no program at all
    std::vector<std::string> screen;
    Log log;
    bool names_the_file;
  };
  const std::vector<Case> cases = {
      {"no program",
       "",
       {"*** Making external call to Branch-and-Bound MILP solver ...  Quorv run failed\n"},
       Log::Untouched,
       false},
      {"writes nothing",
       "exit 0\n",
       {"\n ***  Sorry, but Quorv was unable to find a solution !!  ***\n\nThe program will now terminate.\n"},
       Log::Header,
       false},
      {"index out of range",
       writes("x\n2.0\n9\n3\n", 0),
       {" *** Record number 9 in solution file ", " is outside 1..8\n\nThe program will now terminate.\n"},
       Log::Any,
       true},
      {"index zero", writes("x\n2.0\n0\n3\n", 0), {" *** Record number 0 in solution file "}, Log::Any, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture f(kEight, 2);
    // An old answer and an old log lie beside the data file.
    f.dir.write("ped_in.sol", "old\n1.0\n1\n2\n");
    f.dir.write("ped_log.txt", "old log\n");
    // The folder "nowhere/" does not exist, so the program cannot be started.
    f.run.set.SOLVERDIR = c.script.empty() ? f.dir.file("nowhere/") : stand_in(f.dir, c.script);
    EXPECT_THROW(equal_contributions(f.run), platform::ProgramStop);
    // The log is closed so that its content is written out before the file is read back.
    f.run.log.close();
    const std::string screen = f.con.screen();
    for (const auto& s : c.screen) EXPECT_NE(screen.find(s), std::string::npos) << s << "\n" << screen;
    const std::string log = read_file(f.dir.file("ped_log.txt"));
    if (c.log == Log::Untouched) {
      EXPECT_EQ(log, "old log\n");
    } else if (c.log == Log::Header) {
      EXPECT_EQ(log, "*** MILP solution data extracted from: \n          " + f.run.MILPSOL + "\n\n");
    }
    if (c.names_the_file) {
      EXPECT_NE(screen.find("solution file " + f.run.MILPSOL + " is outside"), std::string::npos);
      // FREQ is cleared before the indices are read, and the first bad index, 9 or 0, stops the
      // run, so no record is marked.
      for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(storage::FREQ(i), 0) << i;
    }
  }
}

}  // namespace
}  // namespace tavro
