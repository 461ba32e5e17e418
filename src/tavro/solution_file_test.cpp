/*
 * Checks each of the solution file's six layouts, and checks that opening the file empties an old
 * one. Each case gets a fresh Fixture: shared storage for two records (one selected with three
 * copies and one unselected), with ROOTNAME inside a temporary folder. The Fixture's write method
 * sets the three layout flags, calls open_solution_file and then write_solution_file in stage
 * order, and reads the file back. Storage is released when the Fixture is built and again when it
 * is destroyed, so no case sees another case's arrays.
 */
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

struct Fixture {
  Fixture() : run(con.console()) {
    storage::release_all();
    storage::storage_setup(2, 2);
    run.NT = 2;
    // ROOTNAME points into the temporary folder, so the solution file lands at
    // dir/ped_solution.txt or dir/ped_solution.csv.
    run.ROOTNAME = dir.file("ped");
    // The record of the examples, and an unselected one.
    set(1, "17", "3", "4", 25.75f, 3, 0.15f, 5.0f, 1.0f);
    set(2, "A,B", "0", "0", 0.05f, 0, 0.0f, 2.9f, -0.5f);
  }
  ~Fixture() { storage::release_all(); }
  static void set(int32_t i, const char* id, const char* f, const char* m, float ebv, int16_t freq, float prop,
                  float maxc, float minc) {
    storage::INDID(i) = id;
    storage::FEMALEID(i) = f;
    storage::MALEID(i) = m;
    storage::EBV(i) = ebv;
    storage::FREQ(i) = freq;
    storage::PROPORTION(i) = prop;
    storage::MAXC(i) = maxc;
    storage::MINC(i) = minc;
  }
  // Both stages run in order, because write_solution_file writes to the stream that
  // open_solution_file opened.
  std::string write(int16_t flagtype, int16_t outformat, int16_t minflag) {
    run.set.FLAGTYPE = flagtype;
    run.set.OUTFORMAT = outformat;
    run.set.MINFLAG = minflag;
    open_solution_file(run);
    write_solution_file(run);
    return read_file(run.SOLFILE);
  }

  TempDir dir;
  CapturedConsole con;
  Run run;
};

TEST(SolutionFile, SixVariants) {
  struct Case {
    int16_t flagtype, outformat, minflag;
    const char* suffix;
    std::string text;
  };
  // Record 2 shows how the bounds are written: MAXC 2.9 becomes 2 and MINC -0.5 becomes 0,
  // truncated toward zero.
  const std::vector<Case> cases = {
      {1, 1, 0, "_solution.csv",
       "Individual,Female,Male,EBV,Freq,Proportion,Max\n"
       "17,3,4,25.75000,3,.1500000,5\n"
       "A,B,0,0,.5000000E-01,0,.000000,2\n"},
      {1, 1, 1, "_solution.csv",
       "Individual,Female,Male,EBV,Freq,Proportion,Max,Min\n"
       "17,3,4,25.75000,3,.1500000,5,1\n"
       "A,B,0,0,.5000000E-01,0,.000000,2,0\n"},
      {1, 0, 0, "_solution.txt",
       "Individual Female  Male    EBV Freq    Proportion  Max \n"
       "17 3 4    25.75000           3    .1500000                5\n"
       "A,B 0 0    .5000000E-01       0     .000000                2\n"},
      {1, 0, 1, "_solution.txt",
       "Individual Female  Male    EBV Freq    Proportion  Max Min \n"
       "17 3 4    25.75000           3    .1500000                5            1\n"
       "A,B 0 0    .5000000E-01       0     .000000                2            0\n"},
      // The equal layouts ignore MINFLAG and PROPORTION; any OUTFORMAT but 1 is plain text.
      {0, 1, 1, "_solution.csv",
       "Individual,Female,Male,EBV,Freq,Max\n"
       "17,3,4,25.75000,1,5,\n"
       "A,B,0,0,.5000000E-01,0,2,\n"},
      {0, 2, 1, "_solution.txt",
       "Individual   Female  Male    EBV    Freq    Max \n"
       "17 3 4    25.75000           1            5\n"
       "A,B 0 0    .5000000E-01       0            2\n"},
  };
  for (const auto& c : cases) {
    // The trace label joins the suffix, FLAGTYPE and MINFLAG, for example "_solution.csv11".
    SCOPED_TRACE(c.suffix + std::to_string(c.flagtype) + std::to_string(c.minflag));
    Fixture f;
    // The equal-contribution expectations give record 1 one copy, so the 3 set by the fixture is
    // overwritten.
    if (c.flagtype != 1) storage::FREQ(1) = 1;
    EXPECT_EQ(f.write(c.flagtype, c.outformat, c.minflag), c.text);
    EXPECT_EQ(f.run.SOLFILE, f.dir.file("ped") + c.suffix);
    // The console names the file with a ten-blank indent and then a blank line.
    EXPECT_EQ(f.con.screen(), "*** Solution file is: \n          " + f.run.SOLFILE + "\n\n");
  }
}

TEST(SolutionFile, OpenedEmptyUntilWritten) {
  Fixture f;
  f.dir.write("ped_solution.txt", "an old solution\n");
  open_solution_file(f.run);
  // Nothing is written, so flushing only makes sure the emptied file is what gets read back.
  f.run.solution.flush();
  EXPECT_EQ(read_file(f.dir.file("ped_solution.txt")), "");
}

}  // namespace
}  // namespace tavro
