// The cone solver runs against a stand-in solver chain: a shell script placed
// as filesocp.exe in a temporary solver folder, which records its arguments
// and leaves the status record chosen for each run.
#include "tavro/cone_runs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/stages.h"
#include "textio/text_error.h"

namespace {

using testing_support::CapturedConsole;
using testing_support::ChangeDir;
using testing_support::TempDir;

// Records its arguments, one line per run, then copies info<n>.txt (the n-th
// run's status file) to its 8th argument and props.txt to its 5th.
const char* kStandIn = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >> "$dir/args.txt"
n=$(wc -l < "$dir/args.txt" | tr -d ' ')
cp "$dir/info$n.txt" "$8"
if [ -f "$dir/props.txt" ]; then cp "$dir/props.txt" "$5"; fi
exit 3
)";

// A status record: 11 characters skipped, then the code in 7.
std::string status_record(const std::string& code) {
  // The code is padded on the left to seven characters after the 11-character "exit code: ", so
  // "-2" fills characters 17 and 18.
  std::string field = std::string(7 - code.size(), ' ') + code;
  return "exit code: " + field + "  (stand-in)\n";
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// Overlapping occurrences count too, since the search resumes one character past each match.
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class ConeRuns : public ::testing::Test {
 protected:
  // Members start in declaration order (tmp_, work_, cd_), so the work folder exists before cd_
  // enters it. The problem and proportions files land in work, the ECOS files in data, and the
  // script and its files in solver.
  ConeRuns() : work_(make(tmp_.file("work"))), cd_(work_), run_(con_.console()) {
    make(tmp_.file("data"));
    make(tmp_.file("solver"));
    data_ = tmp_.file("data") + "/";
    solver_ = tmp_.file("solver") + "/";
    storage::release_all();
    storage::storage_setup(3, 20);
    // Record 3 has unknown parents, value 1.5, maximum 2.9, minimum 1.2.
    const float ebv[] = {0.05f, 1000000.0f, 1.5f};
    const float maxc[] = {1.0f, -0.5f, 2.9f};
    const float minc[] = {0.0f, 0.0f, 1.2f};
    for (int i = 1; i <= 3; ++i) {
      storage::EBV(i) = ebv[i - 1];
      storage::MAXC(i) = maxc[i - 1];
      storage::MINC(i) = minc[i - 1];
    }
    // Only record 2 gets a known parent; the problem file shows 0 for the others.
    storage::FEMALE(2) = 1;
    run_.interactive = false;
    run_.NT = 3;
    run_.ROOTNAME = data_ + "trial";
    run_.DATADIR = data_;
    run_.set.FLAGTYPE = 1;
    run_.set.NX = 20;
    // C = 0.05 gives Y = 1 / (0.05 * 2) = 10 on the first run.
    run_.set.C = 0.05;
    run_.set.MINFLAG = 0;
    run_.set.SOLVERDIR = solver_;
  }
  ~ConeRuns() override { storage::release_all(); }

  static std::string make(const std::string& dir) {
    std::filesystem::create_directories(dir);
    return dir;
  }

  // Installs the stand-in with one status code per run.
  void install(const std::vector<std::string>& codes, const std::string& where = "") {
    // where lets a test place the script in a folder given without a trailing slash.
    const std::string prog = (where.empty() ? solver_ : where) + "filesocp.exe";
    write_file(prog, kStandIn);
    // The script must be executable for run_program to start it.
    chmod(prog.c_str(), 0755);
    const std::string dir = std::filesystem::path(prog).parent_path().string() + "/";
    for (size_t n = 0; n < codes.size(); ++n)
      write_file(dir + "info" + std::to_string(n + 1) + ".txt", status_record(codes[n]));
    // The script copies these shares to its fifth argument, SOCPOUT, so a status of 0 finds a
    // non-empty proportions file.
    write_file(dir + "props.txt", "shares\n1 10\n2 0\n3 10\n");
  }

  std::vector<std::string> args() const { return lines_of(testing_support::read_file(solver_ + "args.txt")); }

  TempDir tmp_;
  std::string work_;
  ChangeDir cd_;
  CapturedConsole con_{"\n\n"};
  tavro::Run run_;
  std::string data_, solver_;
};

TEST_F(ConeRuns, SuccessfulFirstRunPassesElevenArgumentsAndLeavesTheLineOpen) {
  install({"0"});
  tavro::cone_solver_runs(run_);

  // Eleven arguments; the fifth and eighth, SOCPOUT and ECOSINFO, are where the script writes its
  // files.
  const std::string cmdline = "0 10.0000000000000 20 trial_socp_in.txt trial_socp_out.txt " + solver_ +
                              "ecos-wrapper.exe " + data_ + "ecos-input.txt " + data_ + "ecos-info.txt " + data_ +
                              "ecos-x.txt " + data_ + "ecos-y.txt " + data_ + "ecos-z.txt";
  ASSERT_EQ(args(), std::vector<std::string>{cmdline});
  EXPECT_EQ(run_.CMDLINE, cmdline);
  EXPECT_EQ(run_.set.SWITCHES, "0 10.0000000000000 20");
  EXPECT_EQ(con_.screen(),
            "*** The file for input into SOCP wrapper is: \n"
            "          trial_socp_in.txt\n"
            "\n"
            "*** Command line for SOCP wrapper:\n"
            "    " +
                solver_ + "filesocp.exe " + cmdline +
                "\n"
                "\n"
                "*** Making external call to SOCP wrapper ... ");
  // The prompt line stays open for the results stage. In the problem file, record 1's 0.05 prints
  // as .5000000E-01, and bounds -0.5 and 2.9 truncate to 0 and 2. There is no sixth field, since
  // MINFLAG is 0.
  EXPECT_TRUE(con_.console().line_open());
  // The problem file lies in the current directory, the work files in the data folder.
  EXPECT_EQ(testing_support::read_file(work_ + "/trial_socp_in.txt"),
            "Header line - skipped\n"
            "1,0,0,.5000000E-01,1\n"
            "2,1,0,1000000.,0\n"
            "3,0,0,1.500000,2\n");
  // ECOSINFO keeps DATADIR's full path, while SOCPIN was the bare name in the work folder.
  EXPECT_EQ(run_.ECOSINFO, data_ + "ecos-info.txt");
}

TEST_F(ConeRuns, NumericalProblemRetriesWithTheLimitLoweredEachTime) {
  // Runs 1 and 2 report -2 and run 3 reports 0, so three calls are made, with zero, one and two
  // steps of shift.
  install({"-2", "-2", "0"});
  tavro::cone_solver_runs(run_);

  const auto a = args();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].substr(0, 22), "0 10.0000000000000 20 ");
  // Run 2: 0.05 less 9.999999747e-6, doubled and inverted, gives 10.0020004000295.
  EXPECT_EQ(a[1].substr(0, 22), "0 10.0020004000295 20 ");
  EXPECT_EQ(a[2].substr(0, 22), "0 10.0040016005391 20 ");
  EXPECT_EQ(run_.set.C, 0.05);  // only the limit passed moves
  const std::string retry =
      "*** Making external call to SOCP wrapper ... \n"
      "\n"
      "*** solver indicates problem encountered a numerical problem[search direction]\n"
      "    -- the solver will be invoked again with a tiny change in the GC constraint\n"
      "\n"
      "*** Command line for SOCP wrapper:\n";
  // Each of the two retries leaves this text: the ended prompt line, a blank, the message, the
  // retry note, a blank and the next command line.
  EXPECT_EQ(count_of(con_.screen(), retry), 2u);
}

TEST_F(ConeRuns, ShortOrBlankStatusRecordCountsAsSuccess) {
  // "ok" is shorter than the field, the second record's field is blank, and in the third the 99
  // lies past character 18. All three read as 0, and with proportions copied the run returns after
  // one call.
  for (const std::string record : {"ok", "exit code:        ", "exit code:               99"}) {
    SCOPED_TRACE(record);
    // install({}) writes no status file, so the one for run 1 is written by hand. args.txt is
    // removed so the script's line count restarts at one.
    install({});
    write_file(solver_ + "info1.txt", record + "\n");
    std::filesystem::remove(solver_ + "args.txt");
    EXPECT_NO_THROW(tavro::cone_solver_runs(run_));
    EXPECT_EQ(args().size(), 1u);
  }
}

// -2 on the fifth run has no further run, so it ends in the failure text, and only four retry
// notes appear.
TEST_F(ConeRuns, FiveNumericalProblemsInARowEndInFailure) {
  install({"-2", "-2", "-2", "-2", "-2"});
  EXPECT_THROW(tavro::cone_solver_runs(run_), platform::ProgramStop);

  EXPECT_EQ(args().size(), 5u);
  const std::string screen = con_.screen();
  EXPECT_EQ(count_of(screen, "*** Command line for SOCP wrapper:"), 5u);
  EXPECT_EQ(count_of(screen, "numerical problem[search direction]"), 5u);
  EXPECT_EQ(count_of(screen, "-- the solver will be invoked again"), 4u);
  const std::string ending =
      "*** solver indicates problem encountered a numerical problem[search direction]\n"
      " ******** SOCP run failed -- sorry it didn't work out! ********\n"
      "\n"
      "Click ENTER to terminate...\n";
  EXPECT_EQ(screen.substr(screen.size() - ending.size()), ending);
}

// Each code other than 0 and -2 that has a message of its own: after one call, the ended prompt
// line, a blank, its message and the failure ending.
TEST_F(ConeRuns, EveryFailingStatusEndsAsTheTableSays) {
  const std::string pending = "*** Making external call to SOCP wrapper ... ";
  const std::string failure =
      " ******** SOCP run failed -- sorry it didn't work out! ********\n"
      "\n"
      "Click ENTER to terminate...\n";
  struct Case {
    std::string code, message;
  };
  const Case cases[] = {
      {"1", "*** solver reports problem is primal-infeasible"},
      {"2", "*** solver reports problem is dual-infeasible"},
      {"-1", "*** NOTE: ECOS indicates problem reached maximum iterations - PLEASE CHECK!!"},
      {"-3", "*** solver indicates problem encountered a numerical problem[exterior]"},
      {"-7", "*** solver indicates an unknown problem "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::filesystem::remove(solver_ + "args.txt");
    CapturedConsole fresh("\n");
    install({c.code});
    EXPECT_THROW(tavro::cone_solver_runs(run_), platform::ProgramStop);
    const std::string tail = pending + "\n\n" + c.message + "\n" + failure;
    const std::string screen = fresh.screen();
    ASSERT_GE(screen.size(), tail.size());
    EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
    EXPECT_EQ(args().size(), 1u);
  }
}

// Code 3 has no case of its own, so no status message is written and the failure text follows the
// prompt on the same line.
TEST_F(ConeRuns, UnknownStatusContinuesThePendingLine) {
  install({"3"});
  EXPECT_THROW(tavro::cone_solver_runs(run_), platform::ProgramStop);
  const std::string tail =
      "*** Making external call to SOCP wrapper ...  ******** SOCP run failed -- sorry it didn't work "
      "out! ********\n\nClick ENTER to terminate...\n";
  const std::string screen = con_.screen();
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
}

// No script is installed, so the -1 path is taken: "SOCP run failed" follows the prompt, and the
// run stops without the ENTER prompt.
TEST_F(ConeRuns, WrapperThatCannotBeStartedWaitsWithoutPrompt) {
  EXPECT_THROW(tavro::cone_solver_runs(run_), platform::ProgramStop);
  const std::string tail = "*** Making external call to SOCP wrapper ...      SOCP run failed\n\n";
  const std::string screen = con_.screen();
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
  EXPECT_EQ(screen.find("Click ENTER"), std::string::npos);
}

// Each case starts with a status 0 record and proportions left in place. Because both files are
// removed before the call, a script that leaves no usable answer ends in failure instead of
// reading the old one.
TEST_F(ConeRuns, ChainThatLeavesNoAnswerEndsInFailureNotWithAnEarlierAnswer) {
  // An earlier run left a successful status and its proportions in place.
  struct Case {
    const char* what;
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"writes nothing", "exit 0\n", "*** the SOCP wrapper left no status record in "},
      {"dies by a signal", "kill -9 $$\n", "*** the SOCP wrapper left no status record in "},
      {"empty status file", ": > \"$8\"\ncp \"$(dirname \"$0\")/props.txt\" \"$5\"\n",
       "*** the SOCP wrapper left no status record in "},
      {"status 0 without proportions", "printf 'exitflag =       0\\n' > \"$8\"\n",
       "*** the SOCP wrapper reported success but wrote no proportions to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // These two files play the earlier run's answer that must not be read back.
    write_file(data_ + "ecos-info.txt", status_record("0"));
    write_file(work_ + "/trial_socp_out.txt", "shares\n1 20\n2 0\n3 0\n");
    write_file(solver_ + "props.txt", "shares\n1 10\n2 0\n3 10\n");
    const std::string prog = solver_ + "filesocp.exe";
    write_file(prog, std::string("#!/bin/sh\n") + c.script);
    chmod(prog.c_str(), 0755);
    CapturedConsole fresh("\n");
    tavro::Run run(fresh.console());
    run.interactive = false;
    run.NT = 3;
    run.ROOTNAME = run_.ROOTNAME;
    run.DATADIR = run_.DATADIR;
    run.set = run_.set;
    // A fresh Run on its own console, with the fixture's settings, so each case's screen holds
    // only its own output.
    EXPECT_THROW(tavro::cone_solver_runs(run), platform::ProgramStop);
    const std::string screen = fresh.screen();
    EXPECT_NE(screen.find("*** Making external call to SOCP wrapper ... \n\n" + std::string(c.message)),
              std::string::npos)
        << screen;
    const std::string ending =
        " ******** SOCP run failed -- sorry it didn't work out! ********\n\nClick ENTER to terminate...\n";
    ASSERT_GE(screen.size(), ending.size());
    EXPECT_EQ(screen.substr(screen.size() - ending.size()), ending);
    EXPECT_EQ(count_of(screen, "*** Command line for SOCP wrapper:"), 1u);
    // The earlier proportions are gone: nothing later can read them as this run's.
    EXPECT_NE(testing_support::read_file(work_ + "/trial_socp_out.txt"), "shares\n1 20\n2 0\n3 0\n");
  }
}

// Both the program and the wrapper name are formed by plain joining, with no separator added.
TEST_F(ConeRuns, SolverFolderWithoutSeparatorIsJoinedAsItStands) {
  run_.set.SOLVERDIR = tmp_.file("solver");  // no trailing "/"
  install({"0"}, tmp_.file("solver"));       // so the program is <tmp>/solverfilesocp.exe
  tavro::cone_solver_runs(run_);
  EXPECT_NE(con_.screen().find("    " + tmp_.file("solver") + "filesocp.exe 0 10.0000000000000 20 "),
            std::string::npos);
  EXPECT_NE(run_.CMDLINE.find(" " + tmp_.file("solver") + "ecos-wrapper.exe "), std::string::npos);
}

TEST_F(ConeRuns, LimitEqualToAShiftIsRefusedBeforeAnyRun) {
  install({"0"});
  // C equal to run 3's shift makes C - shift zero there. It is refused before the problem file is
  // written or any call is made.
  run_.set.C = tavro::cone_shift(3);
  EXPECT_THROW(tavro::cone_solver_runs(run_), platform::ProgramStop);
  EXPECT_FALSE(std::filesystem::exists(solver_ + "args.txt"));
  EXPECT_FALSE(std::filesystem::exists(work_ + "/trial_socp_in.txt"));
  EXPECT_NE(con_.screen().find("cannot be passed to the SOCP wrapper"), std::string::npos);
  EXPECT_NE(con_.screen().find("Click ENTER to terminate..."), std::string::npos);
}

// Minimal forms: 0.0 prints as .000000, and bounds truncate toward zero, 2.99 to 2 and -1.7 to -1.
// The sixth field appears only with MINFLAG 1.
TEST(ConeProblemFile, RecordsInTheMinimalForms) {
  TempDir tmp;
  storage::release_all();
  storage::storage_setup(4, 5);
  const float ebv[] = {1.5f, 0.05f, 0.0f, 0.5f};
  const float maxc[] = {2.9f, -0.5f, 0.0f, 3.0f};
  const float minc[] = {1.2f, 0.0f, -1.7f, 2.99f};
  for (int i = 1; i <= 4; ++i) {
    storage::EBV(i) = ebv[i - 1];
    storage::MAXC(i) = maxc[i - 1];
    storage::MINC(i) = minc[i - 1];
  }
  storage::FEMALE(4) = 1;
  storage::MALE(4) = 2;

  tavro::write_cone_problem(tmp.file("a.txt"), 4, 0);
  EXPECT_EQ(tmp.read("a.txt"),
            "Header line - skipped\n"
            "1,0,0,1.500000,2\n"
            "2,0,0,.5000000E-01,0\n"
            "3,0,0,.000000,0\n"
            "4,1,2,.5000000,3\n");
  tavro::write_cone_problem(tmp.file("b.txt"), 4, 1);
  EXPECT_EQ(tmp.read("b.txt"),
            "Header line - skipped\n"
            "1,0,0,1.500000,2,1\n"
            "2,0,0,.5000000E-01,0,0\n"
            "3,0,0,.000000,0,-1\n"
            "4,1,2,.5000000,3,2\n");
  storage::release_all();
}

TEST(ConeNames, NamePartDropsAFurtherExtensionAndWorkFilesGoToTheDataFolder) {
  TempDir tmp;
  ChangeDir cd(tmp.path());
  CapturedConsole con;
  tavro::Run run(con.console());
  // The test expects the name part trial with the further .b dropped, and DATADIR used as given
  // for the ECOS files.
  run.ROOTNAME = "sub/trial.b";  // data file sub/trial.b.txt
  run.DATADIR = "/elsewhere/sub/";
  tavro::name_cone_files(run);
  EXPECT_EQ(run.SOCPIN, "trial_socp_in.txt");
  EXPECT_EQ(run.SOCPOUT, "trial_socp_out.txt");
  EXPECT_EQ(run.ECOSINPUT, "/elsewhere/sub/ecos-input.txt");
  EXPECT_EQ(run.ECOSX, "/elsewhere/sub/ecos-x.txt");
  EXPECT_EQ(run.ECOSY, "/elsewhere/sub/ecos-y.txt");
  EXPECT_EQ(run.ECOSZ, "/elsewhere/sub/ecos-z.txt");
}

TEST(ConeArguments, NumberTextsOfTheThreeArguments) {
  EXPECT_EQ(tavro::cone_argument_string(0, 10.0, 20), "0 10.0000000000000 20");
  EXPECT_EQ(tavro::cone_argument_string(1, 12.5, 7), "1 12.5000000000000 7");
  // Small values appear in an exponent form in the number text.
  EXPECT_EQ(tavro::cone_argument_string(0, 0.0025, 20), "0 2.500000000000000E-003 20");
  EXPECT_EQ(tavro::cone_shift(1), 0.0);
  // The single-precision 1.0E-5 widened to double is 9.999999747378752e-6, not 1e-5.
  EXPECT_EQ(tavro::cone_shift(2), 9.999999747378752e-6);
}

TEST(StatusRecord, CodeInCharactersTwelveToEighteen) {
  TempDir tmp;
  struct Case {
    std::string record;
    int16_t code;
  };
  const Case cases[] = {
      {"exit code:      -2 tail", -2},
      {"exit code:       1", 1},
      {"exit code:   -  3", -3},  // blanks inside the field do not count
      {"exit code:      +7", 7},
      {"short", 0},                 // the field lies past the record's end
      {"exit code:        99", 0},  // all-blank field; what follows is not looked at
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    // Each record is followed by "more", which is never read; only the first record counts.
    EXPECT_EQ(tavro::read_status_record(tmp.write("info.txt", c.record + "\nmore\n")), c.code);
  }
  // "abc" is not an integer, an empty file has no first record, and a missing file cannot be
  // opened; all three throw.
  EXPECT_THROW(tavro::read_status_record(tmp.write("bad.txt", "exit code:   abc\n")), textio::TextError);
  EXPECT_THROW(tavro::read_status_record(tmp.write("empty.txt", "")), textio::TextError);
  EXPECT_THROW(tavro::read_status_record(tmp.file("missing.txt")), textio::TextError);
}

}  // namespace
