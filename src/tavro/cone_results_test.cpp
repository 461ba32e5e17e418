// Reading the cone solver's results: the three figures of its log, the
// proportions, and the lines they leave in the window and the run's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/cone_results_parts.h"
#include "tavro/stages.h"
#include "textio/line_source.h"
#include "textio/text_error.h"

namespace {

using testing_support::CapturedConsole;
using testing_support::ChangeDir;
using testing_support::TempDir;

// The third record mentions ttotal but begins with pcost, so find_key passes over it. The three
// figures then follow in the order copy_solver_figures asks for them.
const char* kSolverLog =
    "exit code:       0\n"
    "\n"
    "pcost = -14.9 ttotal\n"
    "ttotal = 0.0123\n"
    "primal objective = -15.5\n"
    "iteration = 12\n";

// The second record is separated by a comma and the third by a tab. Shares 5, 0 and 15 over NX 20
// give 0.25, 0 and 0.75, which sum to 1.
const char* kProportions =
    "Index Share\n"
    "1 5\n"
    "2, 0\n"
    "3\t15\n";

class ConeResults : public ::testing::Test {
 protected:
  // ChangeDir makes the temporary folder current, so the relative SOCPOUT is found there. Storage
  // is released before set-up and again in the destructor, so no test sees another's arrays.
  ConeResults() : cd_(tmp_.path()), run_(con_.console()) {
    storage::release_all();
    storage::storage_setup(3, 20);
    run_.NT = 3;
    run_.ROOTNAME = tmp_.file("trial");
    run_.SOCPOUT = "trial_socp_out.txt";
    run_.ECOSINFO = tmp_.file("ecos-info.txt");
    run_.set.NX = 20;
  }
  ~ConeResults() override { storage::release_all(); }

  std::string log() const { return tmp_.read("trial_log.txt"); }

  TempDir tmp_;
  ChangeDir cd_;
  CapturedConsole con_;
  tavro::Run run_;
};

TEST_F(ConeResults, WindowAndLogOfASuccessfulRun) {
  tmp_.write("ecos-info.txt", kSolverLog);
  tmp_.write("trial_socp_out.txt", kProportions);
  // The prompt leaves the line open, so "SOCP run successful!" continues it on the same screen
  // line.
  con_.console().prompt("*** Making external call to SOCP wrapper ... ");
  tavro::cone_solver_results(run_);
  run_.log.close();

  EXPECT_EQ(con_.screen(),
            "*** Making external call to SOCP wrapper ...      SOCP run successful!\n"
            "\n"
            "*** Log file for selection is: \n"
            "          " +
                tmp_.file("trial_log.txt") +
                "\n"
                "\n");
  // primal -15.5 is logged negated as 1.5500E+01, and ttotal 0.0123 shows with two decimals as
  // 0.01.
  EXPECT_EQ(log(),
            "*** SOCP log data extracted from: \n"
            "          ecos-info.txt\n"
            "\n"
            " Total computational time to find SOCP optimum =    0.01 seconds\n"
            " Average genetic value of optimized proportions =   1.5500E+01\n"
            " Total iterations required to find optimum =          12\n"
            "*** SOCP solution extracted from: \n"
            "          trial_socp_out.txt\n"
            "\n"
            " Sum of contributions =                           "
            "   1.0000E+00\n");
  EXPECT_EQ(run_.ZN, 20.0);
  EXPECT_EQ(storage::PROPORTION(1), 0.25f);
  EXPECT_EQ(storage::PROPORTION(2), 0.0f);
  EXPECT_EQ(storage::PROPORTION(3), 0.75f);
}

// Each key appears first with a colon (first value "ttotal:") and then capitalised. Only the third
// record of each group matches, so 1.5, 3 (from -3) and 3 are logged.
TEST_F(ConeResults, KeysWithAColonOrACapitalDoNotMatch) {
  tmp_.write("ecos-info.txt",
             "exit code:       0\n"
             "ttotal: 9.99\nTtotal = 8.88\nttotal = 1.5\n"
             "primal: x y -1\nPRIMAL x y -2\nprimal x y -3\n"
             "iteration: 1\nIteration = 2\niteration = 3\n");
  tmp_.write("trial_socp_out.txt", kProportions);
  tavro::cone_solver_results(run_);
  run_.log.close();
  const std::string l = log();
  EXPECT_NE(l.find("optimum =    1.50 seconds\n"), std::string::npos);
  EXPECT_NE(l.find("proportions =   3.0000E+00\n"), std::string::npos);
  EXPECT_NE(l.find("optimum =           3\n"), std::string::npos);
}

// Values may sit on records after the key, because free-format reading goes on across records
// until its items are filled. Shares 5, 5 and 10 over 20 give PROPORTION(3) = 0.5.
TEST_F(ConeResults, ValuesOnTheFollowingRecordAreRead) {
  tmp_.write("ecos-info.txt", "ttotal\n=\n2.25\nprimal objective\n= -4\niteration =\n\n7\n");
  tmp_.write("trial_socp_out.txt", "\n\nheader\n1 5\n2 5\n3 10\n");  // blank lines before the header
  tavro::cone_solver_results(run_);
  run_.log.close();
  const std::string l = log();
  EXPECT_NE(l.find("optimum =    2.25 seconds\n"), std::string::npos);
  EXPECT_NE(l.find("proportions =   4.0000E+00\n"), std::string::npos);
  EXPECT_NE(l.find("optimum =           7\n"), std::string::npos);
  EXPECT_EQ(storage::PROPORTION(3), 0.5f);
}

// ttotal is found on record 2, so the search for primal starts after it and runs off the end. The
// log keeps the one line written before the throw.
TEST_F(ConeResults, KeysOutOfOrderEndTheRunAndKeepWhatWasLogged) {
  tmp_.write("ecos-info.txt", "primal x y -1\nttotal = 1\niteration = 3\n");
  tmp_.write("trial_socp_out.txt", kProportions);
  EXPECT_THROW(tavro::cone_solver_results(run_), textio::TextError);
  run_.log.close();
  EXPECT_EQ(log(),
            "*** SOCP log data extracted from: \n"
            "          ecos-info.txt\n"
            "\n"
            " Total computational time to find SOCP optimum =    1.00 seconds\n");
}

// Three cases each throw: two shares for three records, a non-numeric index, and no file at all.
// The log still names the file, because read_proportions writes the name before opening it.
TEST_F(ConeResults, ShortOrMissingProportionsEndTheRun) {
  tmp_.write("ecos-info.txt", kSolverLog);
  tmp_.write("trial_socp_out.txt", "header\n1 5\n2 5\n");
  EXPECT_THROW(tavro::cone_solver_results(run_), textio::TextError);
  run_.log.close();
  EXPECT_NE(log().find("          trial_socp_out.txt\n\n"), std::string::npos);

  tmp_.write("trial_socp_out.txt", "header\n1 5\nx 5\n3 5\n");
  EXPECT_THROW(tavro::cone_solver_results(run_), textio::TextError);
  run_.log.close();

  std::filesystem::remove(tmp_.file("trial_socp_out.txt"));
  EXPECT_THROW(tavro::cone_solver_results(run_), textio::TextError);
}

// The key record is the third, quoted, and the next read after find_key returns it again. The
// later "ttotal/ 5" is never reached. The search for primal then hits the end, and the message
// names the key and the source.
TEST(FindKey, StopsOnTheKeyRecordAndNamesTheFileWhenMissing) {
  textio::StringSource src("a 1\n\n  'ttotal' = 4\nttotal/ 5\n", "log");
  tavro::find_key(src, "ttotal");
  std::string line;
  ASSERT_TRUE(src.next_line(line));
  EXPECT_EQ(line, "  'ttotal' = 4");  // quoted, as a free-format text
  try {
    tavro::find_key(src, "primal");
    FAIL() << "no error";
  } catch (const textio::TextError& e) {
    EXPECT_NE(std::string(e.what()).find("\"primal\""), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("log"), std::string::npos);
  }
}

TEST(FirstValue, EndsAtBlankTabCommaOrSlash) {
  struct Case {
    std::string record;
    bool has;
    std::string value;
  };
  // ",ttotal" yields an empty value with true. "   " yields false, and its value is then not
  // checked.
  const Case cases[] = {
      {"ttotal = 1", true, "ttotal"}, {"\tttotal,1", true, "ttotal"}, {"ttotal/1", true, "ttotal"},
      {"ttotal:", true, "ttotal:"},   {",ttotal", true, ""},          {"   ", false, ""},
      {"\"a b\" c", true, "a b"},
  };
  for (const auto& c : cases) {
    std::string v = "old";
    EXPECT_EQ(tavro::first_value(c.record, v), c.has) << c.record;
    if (c.has) {
      EXPECT_EQ(v, c.value) << c.record;
    }
  }
}

}  // namespace
