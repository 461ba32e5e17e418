// Start-up as a user meets it: the banner, the command-file announcement,
// the endings' texts and the program's exit status.
#include <gtest/gtest.h>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

// The expected banner, byte for byte: fixed runs of spaces centre each line and three newlines end
// it, so every exact comparison below starts with it and must change along with the program's
// banner.
const std::string kBanner = std::string(33, ' ') + "TAVRO 2.0\n\n" + std::string(17, ' ') +
                            "Optimal Selection by Mathematical Programming\n" + std::string(27, ' ') +
                            "Build date 2018-05-25\n\n\n";

// Only the first argument is echoed and tried as the command file; the two extra arguments must
// leave no trace in the output.
TEST(Startup, MissingCommandFileShowsArgumentOneWaitsAndFails) {
  TempDir dir;
  // The single newline on standard input answers the closing prompt, so the run ends instead of
  // waiting.
  const auto r = run_capture({program_path("tavro"), "missing.cmd", "second", "third"}, "\n", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner +
                       "*** TAVRO started from command line with control data file specified as\n"
                       "          missing.cmd\n"
                       " Sorry ... TAVRO.exe could not open the command file: missing.cmd\n"
                       "\nClick ENTER to terminate...\n");
}

TEST(Startup, LongArgumentIsShownCutTo256Characters) {
  TempDir dir;
  // A 300-character name: the announcement shows exactly its first 256 characters, and no
  // 257-character prefix may appear anywhere.
  const std::string name(300, 'c');
  const auto r = run_capture({program_path("tavro"), name}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("specified as\n          " + name.substr(0, 256) + "\n"), std::string::npos);
  EXPECT_EQ(r.out.find(name.substr(0, 257)), std::string::npos);
}

// With no argument the dialogue starts; empty input means the first answer meets end of input,
// which ends the run with status 2 and a message about the terminal on standard error.
TEST(Startup, DialogueAtEndOfInputEndsWithTheTextLayersError) {
  TempDir dir;
  const auto r = run_capture({program_path("tavro")}, "", dir.path());
  EXPECT_EQ(r.status, 2);
  // Without a terminal the banner stays (clearing is the terminal's), then the dialogue begins.
  EXPECT_EQ(r.out.rfind(kBanner + "This program will perform optimal selection", 0), 0u);
  EXPECT_NE(r.out.find("Enter full path and filename containing pedigree and value data: \n"), std::string::npos);
  EXPECT_NE(r.err.find("the terminal"), std::string::npos) << r.err;
}

TEST(Startup, MissingDataFileFromACommandFileWaitsAndFails) {
  TempDir dir;
  // The command file holds only the data file's name and the flag; the missing data file must be
  // reported right after the command file's announcement, followed by the closing prompt.
  dir.write("run.cmd", "nothere.txt\n      0\n");
  const auto r = run_capture({program_path("tavro"), "run.cmd"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("          run.cmd\n *** Sorry ... TAVRO.exe could not find datafile: nothere.txt\n"
                       "\nClick ENTER to terminate..."),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace e2e
