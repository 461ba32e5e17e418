// Bad input as a user meets it: the whole program ends with a message that
// names the fault and a failure status, before any solver is run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

using testing_support::program_path;
using testing_support::run_capture;
using testing_support::TempDir;

const std::string kMark = "\xEF\xBB\xBF";  // a UTF-8 byte-order mark, as Windows editors write it

// Ten records, nine of them candidates.
std::string ten_records(const std::string& second_value = "1") {
  std::string s = "Ind Mum Dad EBV Max\n";
  for (int i = 1; i <= 10; ++i)
    s += "I" + std::to_string(i) + " 0 0 " + (i == 2 ? second_value : "1") + (i <= 9 ? " 1\n" : " 0\n");
  return s;
}

std::string command_file(const std::string& census, const std::string& limit) {
  return "ped.txt\n      0\n#\n./\n      1\n" + census + "\n" + limit + "\n      0\n#\n\n      0\n      0\n";
}

TEST(BadInput, EndsWithItsMessageAndAFailureStatus) {
  struct Case {
    const char* name;
    std::string command, data;
    int status;
    std::string says;  // in the window, or in the error output for status 2
  };
  const Case cases[] = {
      {"an empty command file", "", ten_records(), 2,
       "tavro: end of file while reading a line (file \"run.cmd\", line 1)"},
      {"a candidate's Value NaN", command_file("4", "0.1"), ten_records("NaN"), 1,
       "*** Record            2 has a non-numeric value for EBV and MaxC > 0\n"
       "*** Please correct            1 records with flagged errors and rerun ***\n"},
      {"a census of 32767 on ten records", command_file("32767", "0.1"), ten_records(), 1,
       "*** Sorry ... the census size 32767 is more than the 9 candidates (records with MaxC > 0) in ped.txt\n"},
      // Both files begin with a byte-order mark and the limit has a
      // three-digit exponent: all twelve lines are read, then the census
      // check speaks.
      {"marked files and a limit of 1.0000-100", kMark + command_file("10", "   1.0000-100 : limit"),
       kMark + ten_records(), 1, "the census size 10 is more than the 9 candidates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("run.cmd", c.command);
    dir.write("ped.txt", c.data);
    const auto r = run_capture({program_path("tavro"), "run.cmd"}, "\n", dir.path());
    EXPECT_EQ(r.status, c.status);
    const std::string& shown = c.status == 2 ? r.err : r.out;
    EXPECT_NE(shown.find(c.says), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
}  // namespace e2e
