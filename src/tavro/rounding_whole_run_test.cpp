// A whole unequal-contributions run of the tavro program from a command file,
// with a stand-in cone solver chain (a shell script placed as filesocp.exe)
// that writes its status, log and proportions: the window lines of the cone
// stages and the whole log, byte for byte. The shares (2.4, 1.3, 0.3 of
// NX = 4) round to 2, 1, 0, one copy short, and Method 2 gives it to the
// largest share. The shares' group coancestry is 0.2356, the copies' 0.3125:
// above a limit of 0.25 the run says so after the summary, at 0.3125 it
// does not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

const char* kStandIn = R"(#!/bin/sh
dir=$(dirname "$0")
echo "$*" >> "$dir/args.txt"
printf 'exit code:       0\nttotal = 0.0123\nprimal objective = -17.5\niteration = 9\n' > "$8"
printf 'Index Share\n1 2.4\n2 1.3\n3 0.3\n' > "$5"
)";

// Writes the stand-in, the pedigree and a command file with the coancestry
// limit `limit` (its line 7) into `dir`, and runs tavro on it.
testing_support::RunResult run_three_founders(const TempDir& dir, const std::string& limit) {
  const std::string tavro = testing_support::program_path("tavro");
  EXPECT_TRUE(std::filesystem::exists(tavro)) << "build the tavro program first: " << tavro;
  std::filesystem::create_directories(dir.file("solver"));
  const std::string solver = dir.file("solver") + "/";
  chmod(dir.write("solver/filesocp.exe", kStandIn).c_str(), 0755);
  dir.write("ped.txt",
            "Ind Mother Father Value Max\n"
            "a 0 0 10 3\n"
            "b 0 0 20 3\n"
            "c 0 0 30 3\n");
  dir.write("run.cmd",
            "ped.txt\n"
            "      1       : equal contributions = 0, unequal contributions = 1\n"
            "Next line should specify drive and folder containing solver application:\n" +
                solver +
                "\n"
                "      1       : complete pedigree check = 1, else = 0\n"
                "           4  : census size of selected group\n" +
                limit +
                " : maximum group coancestry constraint\n"
                "      0 : no minimum = 0, minimum contribution specified = 1\n"
                "Next line should specify switches for Quorv solver or rounding method for SOCP\n"
                "2\n"
                "      0 : output as txt = 0, output as csv = 1\n"
                "      0 : clean up work files = 1, else = 0\n");
  return testing_support::run_capture({tavro, "run.cmd"}, "", dir.path());
}

// The summary's labels are 48 (counts) and 49 (reals) characters long.
const std::string kSummary =
    " Total number of identities in pedigree =                3\n"
    " Number of unique selected individuals =                 2\n"
    " Census number of selected group =                       4\n"
    " Status number of selected group =                  1.6000E+00\n"
    " Group coancestry of selected group =               3.1250E-01\n"
    " Self coancestry of selected group =                3.1250E-01\n"
    " Pair-wise coancestry of selected group =           0.0000E+00\n"
    " Proportional gene diversity of selected group =    6.8750E-01\n"
    " Average inbreeding of selected group =             0.0000E+00\n"
    " Average genetic value of selected group =          1.2500E+01\n";

TEST(WholeUnequalRun, WindowAndLogFromDataFileToSummary) {
  TempDir dir;
  const auto result = run_three_founders(dir, "   2.5000E-01");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::string solver = dir.file("solver") + "/";

  const std::string data = std::filesystem::canonical(dir.path()).string() + "/";
  const std::string cmdline = "0 2.00000000000000 4 ped_socp_in.txt ped_socp_out.txt " + solver + "ecos-wrapper.exe " +
                              data + "ecos-input.txt " + data + "ecos-info.txt " + data + "ecos-x.txt " + data +
                              "ecos-y.txt " + data + "ecos-z.txt";
  EXPECT_EQ(dir.read("solver/args.txt"), cmdline + "\n");
  EXPECT_EQ(dir.read("ped_socp_in.txt"),
            "Header line - skipped\n"
            "1,0,0,10.00000,3\n"
            "2,0,0,20.00000,3\n"
            "3,0,0,30.00000,3\n");
  const std::string window =
      "*** The file for input into SOCP wrapper is: \n"
      "          ped_socp_in.txt\n"
      "\n"
      "*** Command line for SOCP wrapper:\n"
      "    " +
      solver + "filesocp.exe " + cmdline +
      "\n"
      "\n"
      "*** Making external call to SOCP wrapper ...      SOCP run successful!\n"
      "\n"
      "*** Log file for selection is: \n"
      "          ped_log.txt\n"
      "\n";
  EXPECT_NE(result.out.find(window), std::string::npos) << result.out;

  // The rounded copies break the limit that the shares keep to.
  const std::string note =
      "\n"
      "*** NOTE: the shares meet the request, but the rounded copies do not:\n"
      "    group coancestry of the copies   3.1250E-01 is above the limit   2.5000E-01\n"
      "    rounding method 1 usually stays closest to the limit and the census size\n";
  EXPECT_NE(result.out.find(kSummary + note + "\nAll done!!\n"), std::string::npos) << result.out;
  EXPECT_EQ(dir.read("ped_log.txt"),
            "*** SOCP log data extracted from: \n"
            "          ecos-info.txt\n"
            "\n"
            " Total computational time to find SOCP optimum =    0.01 seconds\n"
            " Average genetic value of optimized proportions =   1.7500E+01\n"
            " Total iterations required to find optimum =           9\n"
            "*** SOCP solution extracted from: \n"
            "          ped_socp_out.txt\n"
            "\n"
            " Sum of contributions =                              1.0000E+00\n"
            "\n"
            "*** Log file for selection is: \n"
            "          ped_log.txt\n"
            "\n" +
                kSummary + note);
}

TEST(WholeUnequalRun, CopiesAtTheLimitGetNoNote) {
  TempDir dir;
  const auto result = run_three_founders(dir, "   3.1250E-01");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(result.out.find(kSummary + "\nAll done!!\n"), std::string::npos) << result.out;
  const std::string log = dir.read("ped_log.txt");
  EXPECT_EQ(log.substr(log.size() - kSummary.size()), kSummary);
}

}  // namespace
