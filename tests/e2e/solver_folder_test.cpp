// Whole runs whose command file leaves the solver folder empty: the solver
// programs are found in the current folder (here, links to this build's),
// before the search path, and filesocp.exe finds ecos-wrapper.exe there too.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e/whole_run_support.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

// The command file with its fourth line, the solver folder, empty.
std::string without_solver_folder(const std::string& command_text) {
  std::istringstream in(command_text);
  std::string out;
  int line = 0;
  for (std::string l; std::getline(in, l);) out += (++line == 4 ? std::string() : l) + "\n";
  return out;
}

TEST(EmptySolverFolder, SolverProgramsAreFoundInTheCurrentFolder) {
  struct Case {
    const char* name;
    int flagtype;
    int nx;
    double c;
    const char* line10;
    const char* success;
  };
  const Case cases[] = {{"equal", 0, 4, 0.19, "", "Quorv run successful!"},
                        {"unequal", 1, 6, 0.17, "0", "SOCP run successful!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy_file(examples_dir() + "/small/ped.txt", dir.file("ped.txt"));
    for (const char* program : {"Quorv.exe", "filesocp.exe", "ecos-wrapper.exe"})
      std::filesystem::create_symlink(program_path(program), dir.file(program));
    Settings s;
    s.datafile = "ped.txt";
    s.flagtype = c.flagtype;
    s.nx = c.nx;
    s.c = c.c;
    s.line10 = c.line10;
    dir.write("run.cmd", without_solver_folder(command_file(s)));
    const testing_support::RunResult r = run_capture({program_path("tavro"), "run.cmd"}, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.success), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nAll done!!\n"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace e2e
