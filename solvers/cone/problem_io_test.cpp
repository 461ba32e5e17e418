/*
 * Tests reading of problem files: a well-formed file reads; non-finite or out-of-range numbers and
 * counts the file cannot hold are refused with the line; an allocation that fails names the array,
 * the file and the size; and the solver program records a refused file in its info file.
 */
#include "cone/problem_io.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "cone/info_file.h"
#include "cone/out_of_memory.h"
#include "support/failing_allocations.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

// min x with x >= -1 (G x + s = h: -x + s = 1).
std::string program(const std::string& c, const std::string& h, const std::string& g) {
  return "cone-program\nn 1 p 0 m 1 l 1 soc 0\nc\n" + c + "\nb\nh\n" + h + "\nA 0\nG 1\n0 0 " + g + "\n";
}

// Returns the error text, or an empty string when the file reads.
std::string read_error(const std::string& text) {
  testing_support::TempDir dir;
  try {
    cone::read_problem(dir.write("in.txt", text));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ProblemFile, ReadsAWellFormedProblem) { EXPECT_EQ(read_error(program("1", "1", "-1")), ""); }

TEST(ProblemFile, RefusesNonFiniteNumbersAndCountsTheFileCannotHold) {
  struct Bad {
    std::string text;
    std::string message;  // after the file name
  };
  // Byte counts traced: after "n 2000000000" come 19 bytes, after "soc 1500000000" only the
  // newline, and after "G 400000000" the 8 bytes of "\n0 0 -1\n"; every product exceeds what is
  // left plus one.
  const Bad cases[] = {
      {program("nan", "1", "-1"), ", line 4: 'nan' is not a finite number"},
      {program("1", "inf", "-1"), ", line 7: 'inf' is not a finite number"},
      {program("1", "1", "-infinity"), ", line 10: '-infinity' is not a finite number"},
      {program("1", "1e400", "-1"), ", line 7: '1e400' is not a number"},
      {"cone-program\nn 2000000000 p 0 m 1 l 1 soc 0\n",
       ", line 2: 2000000000 variables cannot fit in the 19 bytes left in the file"},
      {"cone-program\nn 1 p 0 m 1 l 1 soc 1500000000\n",
       ", line 2: 1500000000 cone sizes cannot fit in the 1 bytes left in the file"},
      {"cone-program\nn 1 p 0 m 1 l 1 soc 0\nc\n1\nb\nh\n1\nA 0\nG 400000000\n0 0 -1\n",
       ", line 9: 400000000 entries cannot fit in the 8 bytes left in the file"},
  };
  for (const Bad& b : cases) {
    const std::string error = read_error(b.text);
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
}

// The solver program records a refused file as status -7 with the reason in its log.
// Each array is allocated at the size its count gives; when that fails, the
// message names the array, the file and the size.
TEST(ProblemFile, MemoryThatCannotBeHadIsNamedWithItsSize) {
  std::string many_values;
  // 200000 values of c at 8 bytes make 1.6 MB; 100000 triplets at 16 bytes each also make 1.6 MB,
  // while both texts pass the byte-count check.
  for (int i = 0; i < 200000; ++i) many_values += "0\n";
  std::string many_entries;
  for (int i = 0; i < 100000; ++i) many_entries += "0 0 1\n";
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"cone-program\nn 200000 p 0 m 0 l 0 soc 0\nc\n" + many_values + "b\nh\nA 0\nG 0\n",
       "could not allocate the 200000 values of c in $ (1.6 MB)"},
      {"cone-program\nn 1 p 0 m 1 l 1 soc 0\nc\n0\nb\nh\n1\nA 0\nG 100000\n" + many_entries,
       "could not allocate the 100000 entries of G in $ (1.6 MB)"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const std::string path = dir.write("in.txt", c.text);
    std::string message = c.message;
    // The expected message holds '$' for the temporary path, known only once the file is written.
    message.replace(message.find('$'), 1, path);
    testing_support::FailingAllocations fail(1 << 20);
    EXPECT_THROW(
        {
          try {
            cone::read_problem(path);
          } catch (const cone::OutOfMemory& e) {
            EXPECT_EQ(e.what(), message);
            // Rethrowing after checking the message lets EXPECT_THROW also confirm the type.
            throw;
          }
        },
        cone::OutOfMemory);
  }
}

// A nan in h must make the program exit with status 1 and write -7 as the status, with the reading
// error and its line in the info file.
TEST(ProblemFile, TheSolverProgramRecordsARefusedFileInItsInfoFile) {
  testing_support::TempDir dir;
  const std::string input = dir.write("in.txt", program("1", "nan", "-1"));
  const auto run = testing_support::run_capture({testing_support::program_path("ecos-wrapper.exe"), input,
                                                 dir.file("info.txt"), dir.file("x"), dir.file("y"), dir.file("z")});
  EXPECT_EQ(run.status, 1);
  int status = 0;
  ASSERT_TRUE(cone::read_info_status(dir.file("info.txt"), status));
  EXPECT_EQ(status, -7);
  const std::string info = dir.read("info.txt");
  // rfind at position 0 checks that the info file starts with the exitflag line.
  EXPECT_EQ(info.rfind("exitflag =      -7\n", 0), 0u) << info;
  EXPECT_NE(info.find("error: " + input + ", line 7: 'nan' is not a finite number\n"), std::string::npos) << info;
}

}  // namespace
