/*
 * Tests for the names a run derives from its data file and the checks made before anything is
 * written. Most tests change into a temporary folder given by its canonical path, so expected
 * absolute names match the folder the run itself sees. CapturedConsole supplies the typed input
 * and collects what the run writes. A refusal shows up as RunReturn thrown by the wait-and-return
 * ending, whose ENTER prompt is answered by the "\n" given to the console.
 */
#include "tavro/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/text.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::ChangeDir;
using testing_support::TempDir;

TEST(RootName, CutBeforeTheLastDotOfTheFilesOwnName) {
  // Each pair is the name as typed and the root expected; the last case shows trailing blanks are
  // trimmed before cutting.
  const std::pair<const char*, const char*> cases[] = {
      {"ped.txt", "ped"},
      {"/runs/ped.data.txt", "/runs/ped.data"},
      {"ped.", "ped"},
      {"ped", "ped"},
      {".ped", ".ped"},
      {"./ped", "./ped"},                      // its only "." is the first character
      {"/trial.2018/ped", "/trial.2018/ped"},  // a "." in a folder is no extension
      {"../ped", "../ped"},
      {"../data/ped", "../data/ped"},
      {"../data.d/ped", "../data.d/ped"},
      {"../data.d/ped.txt", "../data.d/ped"},
      {"sub/.ped", "sub/.ped"},  // the name's only "." is its first character
      {"sub/.ped.txt", "sub/.ped"},
      {"ped.txt   ", "ped"},
  };
  // Streaming the typed name labels which case failed.
  for (const auto& [typed, root] : cases) EXPECT_EQ(root_name(typed), root) << typed;
}

TEST(DataFolder, ComesFromTheAbsolutePathEvenForARelativeName) {
  TempDir dir;
  // The canonical spelling is also what the current folder reports after ChangeDir, so the
  // expected prefix matches data_folder's absolute path.
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  EXPECT_EQ(data_folder("ped.txt"), real + "/");
  EXPECT_EQ(data_folder("/runs/ped.txt"), "/runs/");
  // The folder sub is never created: its path is still derived from the current folder.
  EXPECT_EQ(data_folder("sub/ped.txt"), real + "/sub/");
}

TEST(OpenDataFile, DerivesNamesAndWritesTheRootNameNote) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  dir.write("ped.data.txt", "Individual Mother Father Value Maximum\n");
  ChangeDir cd(real);
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = true;
  run.set.DATAFILE = "ped.data.txt";
  open_data_file(run);
  ASSERT_TRUE(run.data);
  EXPECT_EQ(run.DATADIR, real + "/");
  // Only the last "." is cut, so the ".data" inside the file name stays in the root.
  EXPECT_EQ(run.ROOTNAME, "ped.data");
  EXPECT_EQ(cc.screen(),
            "\n*** Note that generated files will all have the root name: " + textio::pad("ped.data", 256) + "\n");
}

TEST(OpenDataFile, CommandFileRunWritesNoNote) {
  TempDir dir;
  const std::string path = dir.write("ped.txt", "header\n");
  CapturedConsole cc;
  tavro::Run run(cc.console());
  run.interactive = false;
  run.set.DATAFILE = path;
  open_data_file(run);
  // The root keeps the full folder of the path as typed, and a run from a command file prints no
  // note.
  EXPECT_EQ(run.ROOTNAME, dir.file("ped"));
  EXPECT_EQ(cc.screen(), "");
}

TEST(OpenDataFile, MissingFileOrFolderEndsWithWaitAndReturn) {
  TempDir dir;
  ChangeDir cd(dir.path());
  std::filesystem::create_directory("folder");
  // A folder that exists is refused just like a missing file.
  for (const std::string name : {"missing.txt", "folder"}) {
    CapturedConsole cc("\n");
    tavro::Run run(cc.console());
    run.interactive = false;
    // The two trailing blanks are trimmed before opening and do not appear in the message.
    run.set.DATAFILE = name + "  ";
    EXPECT_THROW(open_data_file(run), RunReturn);
    EXPECT_EQ(cc.screen(),
              " *** Sorry ... TAVRO.exe could not find datafile: " + name + "\n\nClick ENTER to terminate...\n");
    // The data stream is only stored after both checks pass, so a refused run holds none.
    EXPECT_FALSE(run.data);
  }
}

TEST(OpenDataFile, LongNameInTheMessageMovesToTheNextLine) {
  CapturedConsole cc("\n");
  tavro::Run run(cc.console());
  run.interactive = false;
  const std::string name = "/no/such/folder/with/a/longer/name.txt";
  run.set.DATAFILE = name;
  EXPECT_THROW(open_data_file(run), RunReturn);
  EXPECT_EQ(cc.screen(),
            " *** Sorry ... TAVRO.exe could not find datafile: \n " + name + "\n\nClick ENTER to terminate...\n");
}

// A run whose names come from `datafile`, typed relative to the current folder.
struct NamedRun {
  // Sets DATADIR and ROOTNAME the way open_data_file would, without opening any file. The default
  // solver folder holds no blank, and the default "\n" answers the ENTER prompt of a refusal.
  NamedRun(const std::string& datafile, int16_t flagtype, const std::string& cmdfile = "run.cmd",
           const std::string& typed = "\n")
      : cc(typed), run(cc.console()) {
    run.interactive = false;
    run.CMDFILE = cmdfile;
    run.set.DATAFILE = datafile;
    run.set.FLAGTYPE = flagtype;
    run.set.SOLVERDIR = "/opt/solvers/";
    run.DATADIR = data_folder(datafile);
    run.ROOTNAME = root_name(datafile);
  }
  CapturedConsole cc;
  tavro::Run run;
};

TEST(RunFiles, NamesTheRunWouldWriteOverAnInputOrCutAreRefused) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  std::filesystem::create_directory("sub");
  // Inside sub, ecos-x.txt leads to the cone problem file in the current folder.
  std::filesystem::create_symlink(real + "/ped_socp_in.txt", real + "/sub/ecos-x.txt");
  dir.write("ped_socp_in.txt", "x");
  // 244 characters plus "_solution.txt" (13) gives 257, one over the limit; cutting one character
  // gives 256, which is kept.
  const std::string long_root(244, 'r');  // + "_solution.txt" is 257 characters
  struct Case {
    std::string datafile;
    int16_t flagtype;
    std::string cmdfile;
    std::string solverdir;
    std::string reason;  // empty: the run goes on
  };
  const Case cases[] = {
      {"ecos-input.txt", 1, "run.cmd", "",
       "the file " + real + "/ecos-input.txt that the run writes would replace the data file"},
      {"./ecos-info.txt", 1, "run.cmd", "", "would replace the data file"},
      {"ecos-input.txt", 0, "run.cmd", "", ""},  // an equal run writes no cone files
      {"tavro.lock", 0, "run.cmd", "",
       "the file " + real + "/tavro.lock that the run writes would replace the data file"},
      {"ped.txt", 0, "ped_log.txt", "",
       "the file ped_log.txt that the run writes would replace the command file ped_log.txt"},
      {"ped.txt", 0, "./ped_in.sol", "", "would replace the command file ./ped_in.sol"},
      {"ped.txt", 1, "ped_socp_out.txt", "", "would replace the command file"},
      {"ped.txt", 1, "run.cmd", "", ""},
      {"sub/ped.txt", 1, "run.cmd", "", "two files that the run writes would be one file:"},
      {long_root + ".txt", 0, "run.cmd", "", "longer than 256 characters and would be cut:"},
      {long_root.substr(1) + ".txt", 0, "run.cmd", "", ""},  // 256 characters at most: kept whole
      {"my ped.txt", 0, "run.cmd", "", "solver: my ped_in.txt\n    it holds a blank"},
      {"ped.txt", 1, "run.cmd", "/my solvers/", "\n /my solvers/ecos-wrapper.exe\n    it holds a blank"},
      {"ped.txt", 0, "run.cmd", "/my solvers/", ""},  // Quorv.exe's own path is not split
      {"sub dir/ped.txt", 1, "run.cmd", "", "/sub dir/ecos-input.txt\n    it holds a blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datafile + " / " + c.cmdfile);
    NamedRun n(c.datafile, c.flagtype, c.cmdfile);
    if (!c.solverdir.empty()) n.run.set.SOLVERDIR = c.solverdir;
    // A case that passes must also print nothing.
    if (c.reason.empty()) {
      EXPECT_NO_THROW(check_run_files(n.run)) << n.cc.screen();
      EXPECT_EQ(n.cc.screen(), "");
      continue;
    }
    EXPECT_THROW(check_run_files(n.run), RunReturn);
    const std::string screen = n.cc.screen();
    // A position of 0 from rfind means the screen begins with the refusal heading.
    EXPECT_EQ(screen.rfind(" *** Sorry ... TAVRO.exe", 0), 0u) << screen;
    EXPECT_NE(screen.find(c.reason), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nClick ENTER to terminate..."), std::string::npos);
  }
}

TEST(RunFiles, ConeCommandLineThatWouldBeCutIsRefused) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  // A current folder of 240 characters, so the work files' names stay within
  // 256 characters while the eleven arguments together pass 2048.
  std::string deep = real;
  while (deep.size() < 240) deep += "/" + std::string(std::min<size_t>(100, 239 - deep.size()), 'f');
  std::filesystem::create_directories(deep);
  ChangeDir cd(deep);
  // A root of 243 characters plus "_solution.txt" gives 256, so only the command-line check can
  // refuse this run.
  const std::string name(243, 'n');
  NamedRun n(name + ".txt", 1);
  n.run.set.C = 0.05;
  n.run.set.NX = 20;
  // A solver folder of 242 characters lengthens the wrapper's path on the command line enough to
  // pass the limit.
  n.run.set.SOLVERDIR = "/" + std::string(240, 's') + "/";
  for (const std::string& f : files_to_write(n.run)) ASSERT_LE(f.size(), 256u) << f;
  EXPECT_THROW(check_run_files(n.run), RunReturn);
  EXPECT_NE(n.cc.screen().find("the SOCP wrapper's command line would be 2"), std::string::npos) << n.cc.screen();
  EXPECT_NE(n.cc.screen().find(" characters long and would be cut at 2048"), std::string::npos);
  // A shorter solver folder brings it under the limit.
  NamedRun shorter(name + ".txt", 1);
  shorter.run.set.C = 0.05;
  shorter.run.set.NX = 20;
  EXPECT_NO_THROW(check_run_files(shorter.run)) << shorter.cc.screen();
}

TEST(RunFiles, InteractiveRunHasNoCommandFileYet) {
  TempDir dir;
  ChangeDir cd(dir.path());
  // The command file is empty and, for an interactive run, is not compared at all.
  NamedRun n("ped.txt", 0, "");
  n.run.interactive = true;
  EXPECT_NO_THROW(check_run_files(n.run));
}

TEST(RunFiles, EachKindOfRunWritesItsOwnFiles) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  NamedRun equal("d/ped.data.txt", 0);
  equal.run.set.OUTFORMAT = 1;
  // The names of an equal run stay relative, as typed, since they are built from ROOTNAME alone.
  EXPECT_EQ(files_to_write(equal.run), (std::vector<std::string>{"d/ped.data_in.txt", "d/ped.data_in.sol",
                                                                 "d/ped.data_log.txt", "d/ped.data_solution.csv"}));
  EXPECT_EQ(solver_paths(equal.run), std::vector<std::string>{"d/ped.data_in.txt"});
  NamedRun unequal("d/ped.txt", 1);
  const std::string d = real + "/d/";
  // Here the cone problem files are named in the current folder, the ecos work files under the
  // absolute DATADIR, and the log and solution files beside the data as typed.
  EXPECT_EQ(files_to_write(unequal.run),
            (std::vector<std::string>{"ped_socp_in.txt", "ped_socp_out.txt", d + "ecos-input.txt", d + "ecos-info.txt",
                                      d + "ecos-x.txt", d + "ecos-y.txt", d + "ecos-z.txt", "d/ped_log.txt",
                                      "d/ped_solution.txt"}));
  // The eight paths are the two cone problem files, the wrapper and the five ecos work files.
  EXPECT_EQ(solver_paths(unequal.run).size(), 8u);
}

TEST(RunFiles, TheCheckedNamesAreKeptWithTheLockFiles) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  std::filesystem::create_directory("d");
  NamedRun unequal("d/ped.txt", 1);
  ASSERT_NO_THROW(check_run_files(unequal.run)) << unequal.cc.screen();
  std::vector<std::string> want = files_to_write(unequal.run);
  // One lock file for each folder of work files, the folders in name order.
  want.push_back(real + "/tavro.lock");
  want.push_back(real + "/d/tavro.lock");
  EXPECT_EQ(unequal.run.OWNFILES, want);
}

TEST(RunFiles, LockedFolderIsRefusedNamingTheOtherRunsFile) {
  TempDir dir;
  const std::string real = std::filesystem::canonical(dir.path()).string();
  ChangeDir cd(real);
  std::filesystem::create_directory("data");
  for (const int16_t flagtype : {int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(flagtype);
    // Another run holds the folder of the cone problem file (the current
    // one): only the cone path uses it.
    platform::FileLock other;
    // The other run's lock is declared inside the loop, so it is released and taken again on each
    // pass. The note given here is what the refusal reports as the other run's data file.
    ASSERT_EQ(other.acquire(real + "/tavro.lock", "/elsewhere/other.txt"), platform::FileLock::Outcome::kHeld);
    NamedRun n("data/ped.txt", flagtype);
    if (flagtype == 0) {
      // An equal run locks only the data folder, so the lock held on the current folder does not
      // stop it.
      const auto locks = lock_work_folders(n.run);
      EXPECT_EQ(locks.size(), 1u);
      EXPECT_TRUE(std::filesystem::exists("data/tavro.lock"));
      continue;
    }
    // For a cone run, real/ sorts before real/data/, so the busy folder is met before the data
    // folder is locked.
    EXPECT_THROW(lock_work_folders(n.run), RunReturn);
    EXPECT_EQ(n.cc.screen(), " *** Sorry ... another TAVRO run is using the work files in the folder: \n " + real +
                                 "/\n"
                                 "    the other run's data file: /elsewhere/other.txt\n"
                                 "    (its lock file: " +
                                 real +
                                 "/tavro.lock)\n"
                                 "    Try again when that run has ended.\n"
                                 "\nClick ENTER to terminate...\n");
    // Its own folder's lock was given back on the way out.
    EXPECT_FALSE(std::filesystem::exists("data/tavro.lock"));
  }
}

}  // namespace
}  // namespace tavro
