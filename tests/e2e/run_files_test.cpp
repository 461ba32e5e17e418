// Whole runs that must not lose a file or pass off another run's answer: two
// runs side by side in one folder, names that would replace an input, paths
// that cannot reach a solver, and a solver chain that leaves no answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "e2e/whole_run_support.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

// A command file for the small example pedigree, with its solver folder
// replaced by `solverdir` when one is given.
std::string small_command_file(const std::string& datafile, int flagtype, const std::string& solverdir = "") {
  Settings s;
  s.datafile = datafile;
  s.flagtype = flagtype;
  s.nx = flagtype == 1 ? 6 : 4;
  s.c = flagtype == 1 ? 0.17 : 0.19;
  s.line10 = flagtype == 1 ? "0" : "";
  std::string text = command_file(s);
  if (solverdir.empty()) return text;
  // Line 4 is the solver folder.
  size_t start = 0;
  for (int line = 1; line < 4; ++line) start = text.find('\n', start) + 1;
  return text.replace(start, text.find('\n', start) - start, solverdir);
}

void install_script(const std::string& path, const std::string& body) {
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

// Every file below `dir`, as paths relative to it.
std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (!e.is_directory()) out.insert(std::filesystem::relative(e.path(), dir).string());
  return out;
}

bool wait_for(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(SideBySide, RunStartedWhileAnotherWorksInItsFolderIsRefusedAndTheFirstCompletes) {
  TempDir dir;
  const std::string ped = examples_dir() + "/small/ped.txt";
  std::filesystem::copy_file(ped, dir.file("ped.txt"));
  std::filesystem::copy_file(ped, dir.file("other.txt"));
  // The first run's cone chain waits at its start until the test lets it go
  // on, so the second run is certain to start while the first one works.
  std::filesystem::create_directory(dir.file("solvers"));
  const std::string bin = program_path("");
  install_script(dir.file("solvers/filesocp.exe"),
                 "dir=$(dirname \"$0\")\ntouch \"$dir/started\"\ni=0\n"
                 "while [ ! -f \"$dir/go\" ] && [ $i -lt 1000 ]; do sleep 0.01; "
                 "i=$((i+1)); done\nexec " +
                     bin + "filesocp.exe \"$@\"\n");
  std::filesystem::create_symlink(bin + "ecos-wrapper.exe", dir.file("solvers/ecos-wrapper.exe"));
  dir.write("first.cmd", small_command_file("ped.txt", 1, dir.file("solvers/")));
  dir.write("second.cmd", small_command_file("other.txt", 1));

  testing_support::RunResult first;
  std::thread first_run([&] { first = run_capture({program_path("tavro"), "first.cmd"}, "", dir.path()); });
  const bool started = wait_for(dir.file("solvers/started"));
  const auto second = run_capture({program_path("tavro"), "second.cmd"}, "\n", dir.path());
  dir.write("solvers/go", "");
  first_run.join();
  ASSERT_TRUE(started);

  EXPECT_EQ(second.status, 1);
  const std::string folder = std::filesystem::canonical(dir.path()).string() + "/";
  EXPECT_NE(second.out.find("another TAVRO run is using the work files in the folder:"), std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find(folder), std::string::npos);
  EXPECT_NE(second.out.find("the other run's data file: " + folder + "ped.txt"), std::string::npos) << second.out;
  // The second run touched nothing of its own.
  for (const char* f : {"other_socp_in.txt", "other_log.txt", "other_solution.txt"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(f))) << f;

  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("    SOCP run successful!"), std::string::npos);
  EXPECT_NE(first.out.find("\nAll done!!\n"), std::string::npos);
  // The lock goes with the run that held it: the next run may start.
  EXPECT_FALSE(std::filesystem::exists(dir.file("tavro.lock")));
  const auto third = run_capture({program_path("tavro"), "second.cmd"}, "", dir.path());
  EXPECT_EQ(third.status, 0) << third.out;
}

TEST(RunFiles, NamesThatWouldReplaceAnInputOrCannotReachTheSolverAreRefusedBeforeAnyWrite) {
  const std::string long_folder(245, 'd');
  struct Case {
    std::string datafile;
    int flagtype;
    std::string message;
  };
  const Case cases[] = {
      {"ecos-input.txt", 1, "that the run writes would replace the data file"},
      {"my data/ped.txt", 0, "cannot pass this path to the solver:"},
      {long_folder + "/ped.txt", 0, "longer than 256 characters and would be cut:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datafile);
    TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.file(c.datafile)).parent_path());
    std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file(c.datafile));
    dir.write("run.cmd", small_command_file(c.datafile, c.flagtype));
    const auto before = files_in(dir.path());
    const auto r = run_capture({program_path("tavro"), "run.cmd"}, "\n", dir.path());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("*** Sorry ... TAVRO.exe"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Click ENTER to terminate..."), std::string::npos);
    EXPECT_EQ(files_in(dir.path()), before);
    EXPECT_EQ(dir.read(c.datafile), testing_support::read_file(examples_dir() + "/small/ped.txt"));
  }
}

TEST(RunFiles, ConeChainThatDiesNeverEndsWithAnEarlierRunsAnswer) {
  TempDir dir;
  std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file("ped.txt"));
  // A finished earlier run left its status and shares behind.
  dir.write("ecos-info.txt", "exitflag =       0\nttotal = 0.01\nprimal objective = -10\niteration = 5\n");
  dir.write("ped_socp_out.txt", "shares\n1 0\n2 0\n3 0\n4 0\n5 1\n6 1\n7 1\n8 1\n9 1\n10 1\n");
  std::filesystem::create_directory(dir.file("solvers"));
  install_script(dir.file("solvers/filesocp.exe"), "kill -9 $$\n");
  dir.write("run.cmd", small_command_file("ped.txt", 1, dir.file("solvers/")));
  const auto r = run_capture({program_path("tavro"), "run.cmd"}, "\n", dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.out.find("SOCP run successful!"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("All done!!"), std::string::npos);
  EXPECT_NE(r.out.find("******** SOCP run failed -- sorry it didn't work out! ********"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace e2e
