/*
 * Tests the reading of a command file through the two steps a command-file run uses, its writing
 * by command_file_lines and store_command_file, and a round trip between the two. The read cases
 * are shared: the first two are the system's own layouts, so the write tests compare their output
 * with those texts. Every file goes into a TempDir, the program's argument is set as at start-up,
 * and the console is captured. Each test therefore sees exactly the screen output and the thrown
 * error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/command_file_lines.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/text_error.h"

namespace {

using tavro::Settings;
using testing_support::CapturedConsole;
using testing_support::ChangeDir;
using testing_support::TempDir;

// Makes argument 1 the given path, which is the name command_file_first_line opens.
void set_argument(std::string arg) {
  std::string program = "tavro";
  char* argv[] = {program.data(), arg.data()};
  platform::set_command_line(2, argv);
}

// Every setting on one line, so a mismatch shows which one differs.
std::string describe(const Settings& s) {
  std::ostringstream o;
  // Seventeen digits show any difference in C, so two settings describe alike only when every
  // field matches exactly.
  o.precision(17);
  o << "DATAFILE=[" << s.DATAFILE << "] FLAGTYPE=" << s.FLAGTYPE << " SOLVERDIR=[" << s.SOLVERDIR << "] PCHK=" << s.PCHK
    << " NX=" << s.NX << " C=" << s.C << " MINFLAG=" << s.MINFLAG << " ROUND=" << s.ROUND << " SWITCHES=[" << s.SWITCHES
    << "] OUTFORMAT=" << s.OUTFORMAT << " CLEAN=" << s.CLEAN;
  return o.str();
}

// Steps 2 and 4 of a command-file run on the file at `path`.
Settings read_command_file(const std::string& path) {
  CapturedConsole cc;
  set_argument(path);
  tavro::Run run(cc.console());
  run.interactive = false;
  tavro::command_file_first_line(run);
  tavro::command_file_settings(run);
  return run.set;
}

// Fills Settings by position, in the order of its fields, from DATAFILE first to CLEAN last.
Settings settings(std::string datafile, int16_t flagtype, std::string solverdir, int16_t pchk, int32_t nx, double c,
                  int16_t minflag, int16_t round, std::string switches, int16_t outformat, int16_t clean) {
  return {std::move(datafile), flagtype, std::move(solverdir), pchk, nx, c, minflag, round, std::move(switches),
          outformat,           clean};
}

struct ReadCase {
  const char* name;
  const char* text;
  Settings expected;
};

// The two comment lines exactly as the writer emits them; the reader only requires that each line
// is there.
const std::string kLine3 = "Next line should specify drive and folder containing solver application:\n";
const std::string kLine9 = "Next line should specify switches for Quorv solver or rounding method for SOCP\n";

std::vector<ReadCase> read_cases() {
  static const std::string written_equal =
      "data/ped.txt\n"
      "      0       : equal contributions = 0, unequal contributions = 1\n" +
      kLine3 +
      "/opt/solvers/\n"
      "      1       : complete pedigree check = 1, else = 0\n"
      "          25  : census size of selected group\n"
      "   5.0000E-02 : maximum group coancestry constraint\n"
      "      0 : no minimum = 0, minimum contribution specified = 1\n" +
      kLine9 +
      " -t 3600 -n 500 -g 0.500000000000000\n"
      "      1 : output as txt = 0, output as csv = 1\n"
      "      0 : clean up work files = 1, else = 0\n";
  static const std::string written_unequal =
      "/runs/orchard.csv\n"
      "      1       : equal contributions = 0, unequal contributions = 1\n" +
      kLine3 +
      "/opt/socp/\n"
      "      0       : complete pedigree check = 1, else = 0\n"
      "         120  : census size of selected group\n"
      "   1.6667E-02 : maximum group coancestry constraint\n"
      "      1 : no minimum = 0, minimum contribution specified = 1\n" +
      kLine9 +
      "2\n"
      "      0 : output as txt = 0, output as csv = 1\n"
      "      1 : clean up work files = 1, else = 0\n";
  // As a Windows editor saves it: a UTF-8 byte-order mark before line 1.
  static const std::string with_mark = "\xEF\xBB\xBF" + written_equal;
  // Each line end becomes a carriage return and a line feed, which must give the same settings as
  // the plain file.
  static const std::string crlf = [] {
    std::string s;
    for (char ch : written_equal) {
      if (ch == '\n') s += '\r';
      s += ch;
    }
    return s;
  }();
  return {
      {"written_equal", written_equal.c_str(),
       settings("data/ped.txt", 0, "/opt/solvers/", 1, 25, 0.05, 0, 0, " -t 3600 -n 500 -g 0.500000000000000", 1, 0)},
      {"written_unequal", written_unequal.c_str(),
       settings("/runs/orchard.csv", 1, "/opt/socp/", 0, 120, 0.016667, 1, 2, "", 0, 1)},
      {"with_a_byte_order_mark", with_mark.c_str(),
       settings("data/ped.txt", 0, "/opt/solvers/", 1, 25, 0.05, 0, 0, " -t 3600 -n 500 -g 0.500000000000000", 1, 0)},
      {"written_on_windows", crlf.c_str(),
       settings("data/ped.txt", 0, "/opt/solvers/", 1, 25, 0.05, 0, 0, " -t 3600 -n 500 -g 0.500000000000000", 1, 0)},
      // Values alone, separators of every kind, empty comment lines; the
      // name keeps its blanks and a leading one.
      {"hand_written",
       " my runs/ped file.txt\n1, 7\n\n  /s dir/  \n\t1\n40\t,x\n.0125/\n0\n"
       "anything\n1 2 3\n0\n1\n",
       settings(" my runs/ped file.txt", 1, "  /s dir/", 1, 40, 0.0125, 0, 1, "", 0, 1)},
      // Blank lines where a value is expected move every later line down.
      {"blank_lines_shift", "ped.txt\n\n   \n0\n#\n/s/\n\n1\n\t\n\n30\n0.02\n0\n#\n -n 9\n\n1\n0\n",
       settings("ped.txt", 0, "/s/", 1, 30, 0.02, 0, 0, " -n 9", 1, 0)},
      {"empty_switches_line", "ped.txt\n0\n#\n/s/\n1\n30\n0.02\n0\n#\n\n1\n1\n",
       settings("ped.txt", 0, "/s/", 1, 30, 0.02, 0, 0, "", 1, 1)},
      // For unequal contributions the empty line 10 is passed over: ROUND
      // comes from line 11, and a thirteenth line supplies CLEAN.
      {"empty_rounding_line", "ped.txt\n1\n#\n/s/\n1\n30\n0.02\n1\n#\n\n2\n1\n1\n",
       settings("ped.txt", 1, "/s/", 1, 30, 0.02, 1, 2, "", 1, 1)},
  };
}

TEST(CommandFileRead, SettingsFromEachKindOfFile) {
  TempDir tmp;
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp.write(std::string(c.name) + ".cmd", c.text);
    EXPECT_EQ(describe(read_command_file(path)), describe(c.expected));
  }
}

TEST(CommandFileRead, FaultyFilesEndWithTheTextLayersErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      // Line 10 empty for unequal contributions: twelve lines end before CLEAN.
      {"rounding_line_empty", "ped.txt\n1\n#\n/s/\n1\n30\n0.02\n1\n#\n\n2\n1\n"},
      // A blank line 2 makes FLAGTYPE come from the comment line.
      {"blank_line_2", "ped.txt\n\n" + kLine3 + "/s/\n1\n30\n0.02\n0\n#\n\n1\n1\n"},
      {"ends_after_line_5", "ped.txt\n0\n#\n/s/\n1\n"},
      {"ends_before_comment_9", "ped.txt\n0\n#\n/s/\n1\n30\n0.02\n0\n"},
      {"census_not_a_number", "ped.txt\n0\n#\n/s/\n1\nmany\n0.02\n0\n#\n\n1\n1\n"},
      {"census_not_whole", "ped.txt\n0\n#\n/s/\n1\n2.5\n0.02\n0\n#\n\n1\n1\n"},
      {"empty_file", ""},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp.write(std::string(c.name) + ".cmd", c.text);
    try {
      read_command_file(path);
      ADD_FAILURE() << "no error";
    } catch (const textio::TextError& e) {
      // Only the file's path in the message is required here; the exact wording is checked by the
      // next test.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

// An end of file names the line that is missing: line 1 of an empty file.
TEST(CommandFileRead, EndOfFileNamesTheMissingLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // The expected text names the read that was under way: a whole line for the data-file name, a
  // 16-bit integer for FLAGTYPE or CLEAN, and a 32-bit integer for NX.
  const Case cases[] = {
      {"empty", "", "end of file while reading a line (file \"%\", line 1)"},
      // The mark is dropped, so line 1 is an empty data-file name.
      {"only_a_byte_order_mark", "\xEF\xBB\xBF", "end of file while reading a 16-bit integer (file \"%\", line 2)"},
      {"ends_after_line_5", "ped.txt\n0\n#\n/s/\n1\n",
       "end of file while reading a 32-bit integer (file \"%\", line 6)"},
      {"ends_after_line_11", "ped.txt\n0\n#\n/s/\n1\n30\n0.02\n0\n#\n\n1\n",
       "end of file while reading a 16-bit integer (file \"%\", line 12)"},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tmp.write(std::string(c.name) + ".cmd", c.text);
    std::string message = c.message;
    message.replace(message.find('%'), 1, path);
    try {
      read_command_file(path);
      ADD_FAILURE() << "no error";
    } catch (const textio::TextError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(CommandFileRead, NonPositiveCensusOrLimitEndsTheRunWithItsLine) {
  struct Case {
    const char* nx;
    const char* c;
    const char* message;
  };
  // The value in the message is the first item of the line as written, cut at a blank, so "  -5 :
  // census" reports -5 and the exponent form is reported unchanged.
  const Case cases[] = {
      {"0", "0.02", "the census size must be greater than 0: file \"%\", line 6 gives 0"},
      {"  -5 : census", "0.02", "the census size must be greater than 0: file \"%\", line 6 gives -5"},
      {"30", "0", "the maximum group coancestry must be greater than 0: file \"%\", line 7 gives 0"},
      {"30", "-5.0000E-02 : limit",
       "the maximum group coancestry must be greater than 0: file \"%\", line 7 gives -5.0000E-02"},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string path =
        tmp.write("refused.cmd", std::string("ped.txt\n0\n#\n/s/\n1\n") + c.nx + "\n" + c.c + "\n0\n#\n\n1\n1\n");
    std::string message = std::string("*** Sorry ... ") + c.message;
    message.replace(message.find('%'), 1, path);
    CapturedConsole cc;
    set_argument(path);
    tavro::Run run(cc.console());
    // The first line is read as usual; the refusal comes from the settings step as a RunReturn,
    // after the message and the wait prompt.
    tavro::command_file_first_line(run);
    EXPECT_THROW(tavro::command_file_settings(run), tavro::RunReturn);
    EXPECT_EQ(cc.screen(), message + "\n\nClick ENTER to terminate...");
  }
}

TEST(CommandFileOpen, FirstLineIsTheDataFileAndTheFileStaysOpen) {
  TempDir tmp;
  // Leading blanks of the data-file name are kept and trailing ones dropped, and a name with
  // blanks and dots is taken whole.
  const std::string path = tmp.write("run.cmd", "  C:/My files/ped.data.txt   \n0\n");
  CapturedConsole cc;
  set_argument(path);
  tavro::Run run(cc.console());
  tavro::command_file_first_line(run);
  EXPECT_EQ(run.set.DATAFILE, "  C:/My files/ped.data.txt");
  EXPECT_EQ(run.CMDFILE, path);
  ASSERT_TRUE(run.cmd);
  EXPECT_EQ(run.cmd->line_number(), 1);
  EXPECT_EQ(cc.screen(), "");
}

TEST(CommandFileOpen, MissingFileOrFolderWaitsAndReturns) {
  TempDir tmp;
  // Names are relative to the temporary folder, where "runs" is a folder and so must be refused
  // like the missing file.
  ChangeDir in(tmp.path());
  std::filesystem::create_directory(tmp.file("runs"));
  for (const char* name : {"missing.cmd", "runs"}) {
    SCOPED_TRACE(name);
    // The one empty input line answers the wait before the return.
    CapturedConsole cc("\n");
    set_argument(name);
    tavro::Run run(cc.console());
    EXPECT_THROW(tavro::command_file_first_line(run), tavro::RunReturn);
    EXPECT_EQ(cc.screen(), std::string(" Sorry ... TAVRO.exe could not open the command file: ") + name +
                               "\n\nClick ENTER to terminate...\n");
  }
}

TEST(CommandFileOpen, ArgumentIsCutTo256Characters) {
  TempDir tmp;
  ChangeDir in(tmp.path());
  // 256 characters in two parts, since one part of a path holds at most 255.
  const std::string name = std::string(200, 'a') + "/" + std::string(55, 'b');
  std::filesystem::create_directory(tmp.file(std::string(200, 'a')));
  tmp.write(name, "ped.txt\n");  // the file named by the cut argument
  CapturedConsole cc;
  // The three characters beyond 256 are cut away, so the file found is the one named by the first
  // 256.
  set_argument(name + "bcd");
  tavro::Run run(cc.console());
  tavro::command_file_first_line(run);
  EXPECT_EQ(run.CMDFILE, name);
  EXPECT_EQ(run.set.DATAFILE, "ped.txt");
}

// ---- Writing ----

const Settings kEqual =
    settings("data/ped.txt", 0, "/opt/solvers/", 1, 25, 0.05, 0, 0, " -t 3600 -n 500 -g 0.500000000000000", 1, 0);
// A C of 1/60 is written as 1.6667E-02, the text of the second read case.
const Settings kUnequal = settings("/runs/orchard.csv", 1, "/opt/socp/", 0, 120, 1.0 / 60.0, 1, 2, "", 0, 1);

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(CommandFileWrite, LinesHaveTheSystemsLayouts) {
  // The two files that the reading test takes as written by the system.
  EXPECT_EQ(joined(tavro::command_file_lines(kEqual)), read_cases()[0].text);
  EXPECT_EQ(joined(tavro::command_file_lines(kUnequal)), read_cases()[1].text);

  Settings no_switches = kEqual;
  no_switches.SWITCHES = "";
  no_switches.C = 0.0125;
  no_switches.NX = -7;
  const auto lines = tavro::command_file_lines(no_switches);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "          -7  : census size of selected group");
  EXPECT_EQ(lines[6], "   1.2500E-02 : maximum group coancestry constraint");
  EXPECT_EQ(lines[9], "");
}

TEST(CommandFileWrite, StoredOnRequestReplacingAnOldFile) {
  TempDir tmp;
  // The old file is longer than the new one, so reading back the exact text shows it was replaced
  // rather than overwritten in part.
  const std::string path = tmp.write("answers.cmd", std::string(2000, 'x'));
  // Quoted, since a slash would end the free-format read of the name.
  CapturedConsole cc("y\n\"" + path + "\"\n");
  tavro::Run run(cc.console());
  run.set = kUnequal;
  tavro::store_command_file(run);
  EXPECT_EQ(cc.screen(),
            "\nWould you like to store your control responses in a command file?(Y/N): y\n"
            "Please specify a name for the file (will be replaced if existing): \"" +
                path + "\"\n");
  EXPECT_EQ(tmp.read("answers.cmd"), read_cases()[1].text);
}

TEST(CommandFileWrite, QuotedNameWithBlanksAndDecliningAnswers) {
  TempDir tmp;
  ChangeDir in(tmp.path());
  {
    // "yes please" counts as yes, the empty line is passed over, and the text after the quoted
    // name is ignored, leaving a name that holds a blank.
    CapturedConsole cc("yes please\n\n'my answers.cmd' ignored\n");
    tavro::Run run(cc.console());
    run.set = kEqual;
    tavro::store_command_file(run);
    EXPECT_EQ(tmp.read("my answers.cmd"), read_cases()[0].text);
    EXPECT_EQ(run.CMDFILE, "my answers.cmd");
  }
  // Each answer must decline: no file is created and the name on the next line is never used.
  for (const char* answer : {"n", "N", "x", "' '"}) {
    SCOPED_TRACE(answer);
    CapturedConsole cc(std::string(answer) + "\nother.cmd\n");
    tavro::Run run(cc.console());
    run.set = kEqual;
    tavro::store_command_file(run);
    EXPECT_FALSE(std::filesystem::exists(tmp.file("other.cmd")));
  }
}

TEST(CommandFileWrite, UnquotedPathKeepsItsFolders) {
  // Here "/" separates folders: a typed path must not be cut at its first one.
  TempDir tmp;
  std::filesystem::create_directory(tmp.file("runs"));
  // The path is taken up to its first blank after the leading ones, so the folder part stays and "
  // extra, words" is dropped.
  CapturedConsole cc("y\n\n  " + tmp.file("runs/a.cmd") + " extra, words\n");
  tavro::Run run(cc.console());
  run.set = kEqual;
  tavro::store_command_file(run);
  EXPECT_EQ(run.CMDFILE, tmp.file("runs/a.cmd"));
  EXPECT_EQ(tmp.read("runs/a.cmd"), read_cases()[0].text);
}

TEST(CommandFileWrite, RunsOwnFilesAreRefusedAndAskedAgain) {
  struct Case {
    const char* typed;
    const char* what;
  };
  // Names that resolve to the same file count, as the ./sub/.. forms show; the log and solution
  // files are matched by their own names before the list of work files is searched.
  const Case cases[] = {
      {"ped.txt", "data file"},           {"./sub/../ped.txt", "data file"}, {"ped_solution.csv", "solution file"},
      {"ped_log.txt", "log file"},        {"ped_in.txt", "work file"},       {"ped_in.sol", "work file"},
      {"sub/../tavro.lock", "work file"},
  };
  const char* const kept[] = {"ped.txt", "ped_solution.csv", "ped_log.txt", "ped_in.txt", "ped_in.sol", "tavro.lock"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh folder for each case, so a file written by an earlier case cannot hide a refusal.
    TempDir tmp;
    ChangeDir in(tmp.path());
    std::filesystem::create_directory(tmp.file("sub"));
    for (const char* f : kept) tmp.write(f, "kept");
    CapturedConsole cc(std::string("y\n") + c.typed + "\nanswers.cmd\n");
    tavro::Run run(cc.console());
    run.set = kEqual;
    run.set.DATAFILE = "ped.txt";
    run.SOLFILE = "ped_solution.csv";
    run.LOGFILE = "ped_log.txt";
    // As the run's check of its names leaves them.
    run.OWNFILES = {"ped_in.txt", "ped_in.sol", "ped_log.txt", "ped_solution.csv", tmp.file("tavro.lock")};
    tavro::store_command_file(run);
    const std::string prompt = "Please specify a name for the file (will be replaced if existing): ";
    EXPECT_EQ(cc.screen(), "\nWould you like to store your control responses in a command file?(Y/N): y\n" + prompt +
                               c.typed + "\n*** " + c.typed + " is this run's " + c.what +
                               "; please give another name\n" + prompt + "answers.cmd\n");
    // None of the run's files may be touched, and after the refusal the next name is taken and
    // written.
    for (const char* f : kept) EXPECT_EQ(tmp.read(f), "kept") << f;
    EXPECT_EQ(run.CMDFILE, "answers.cmd");
    EXPECT_FALSE(tmp.read("answers.cmd").empty());
  }
}

TEST(CommandFileWrite, UncreatableFileIsTheTextLayersError) {
  TempDir tmp;
  // The folder does not exist, so opening the file fails and the TextError leaves
  // store_command_file.
  CapturedConsole cc("y\n'" + tmp.file("no/such/folder.cmd") + "'\n");
  tavro::Run run(cc.console());
  run.set = kEqual;
  EXPECT_THROW(tavro::store_command_file(run), textio::TextError);
}

TEST(CommandFileRoundTrip, EverySettingComesBackAndCKeepsFiveDigits) {
  struct Case {
    Settings stored;
    double c_back;
  };
  // C goes through five significant digits, so 1.23456e-100 comes back as 1.2346e-100, while
  // 1e100, 0.0125, 0.05 and 0.1 come back exactly; a CLEAN of 2 and a name with a blank and a
  // slash also come back unchanged.
  const Case cases[] = {
      {kUnequal, 0.016667},  // from a status number of 30
      {settings("ped.txt", 0, "/s/", 1, 10, 0.0125, 0, 0, " -g 5.000000000000000E-002", 0, 0), 0.0125},
      {settings("ped.txt", 0, "/s/", 1, 10, 0.05, 0, 0, "", 1, 1), 0.05},
      {settings("a b/ped", 1, "/s/", 1, 10, 0.1, 0, 0, "", 1, 2), 0.1},
      // Three-digit exponents are written without their "E".
      {settings("ped.txt", 1, "/s/", 1, 10, 1e100, 0, 0, "", 0, 0), 1e100},
      {settings("ped.txt", 0, "/s/", 1, 10, 1.23456e-100, 0, 0, "", 0, 0), 1.2346e-100},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.stored));
    const std::string path = tmp.write("trip.cmd", joined(tavro::command_file_lines(c.stored)));
    // Only C is expected to differ from what was stored.
    Settings expected = c.stored;
    expected.C = c.c_back;
    EXPECT_EQ(describe(read_command_file(path)), describe(expected));
  }
}

}  // namespace
