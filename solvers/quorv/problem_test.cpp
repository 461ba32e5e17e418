/*
 * Checks parse_problem on text in memory. The cases cover counts, candidates, continuation lines
 * of family labels (including ones that read like numbers), Windows line ends and commas, the
 * weighing of the candidates' block against a memory size, and each refusal. For every refusal the
 * message must hold the file name, the line number and the offending value.
 */
#include "quorv/problem.h"

#include <gtest/gtest.h>

namespace quorv {
namespace {

// Records 1..4; candidates 2, 3 and 4; record 1 an ancestor. Candidate 3's
// long label was moved whole to a continuation line, candidate 4's split.
const std::string kFile =
    "# x_in.txt - input text file for selection with equal contributions\n"
    "           4           2  1.250000000000000E-001           3\n"
    "           2   12.50000     1x9\n"
    "           3  -3.500000    \n"
    " 111111111122222222223333333333444444444455555555556666666666x77777777778888\n"
    "           4  5.0000001E-02 abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijab\n"
    " c\n"
    "           1           1   1.00000000000000     \n"
    "           1           2  0.500000000000000     \n"
    "           2           2   1.00000000000000     \n"
    "           2           4  0.250000000000000     \n"
    "           3           3   1.00000000000000     \n"
    "           4           4   1.12500000000000     \n";

// NT 4, NX 2, C 0.125 and NCAND 3 come from kFile. Candidate 3's line holds no label, so the next
// line is its continuation. Candidate 4's line is exactly 80 characters, so " c" continues it.
// Matrix lines that name record 1 are dropped, because record 1 is not a candidate.
TEST(ProblemReader, ReadsCandidatesSkipsLabelLinesAndKeepsCandidateBlock) {
  Problem p = parse_problem(kFile, "x_in.txt");
  EXPECT_EQ(p.nt, 4);
  EXPECT_EQ(p.nx, 2);
  EXPECT_DOUBLE_EQ(p.c, 0.125);
  ASSERT_EQ(p.n(), 3);
  EXPECT_EQ(p.record, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_DOUBLE_EQ(p.value[0], 12.5);
  EXPECT_DOUBLE_EQ(p.value[1], -3.5);
  EXPECT_DOUBLE_EQ(p.value[2], 5.0000001e-2);
  // Set by "2 4 0.25": records 2 and 4 are candidates 0 and 2, stored both ways.
  EXPECT_DOUBLE_EQ(p.a(0, 2), 0.25);
  EXPECT_DOUBLE_EQ(p.a(2, 0), 0.25);
  EXPECT_DOUBLE_EQ(p.a(2, 2), 1.125);
  // No line relates records 2 and 3, so the element keeps the block's zero.
  EXPECT_DOUBLE_EQ(p.a(0, 1), 0.0);
  // The limit is 2 C NX^2 = 2 * 0.125 * 2^2 = 1.
  EXPECT_DOUBLE_EQ(p.limit(), 2 * 0.125 * 4);
}

TEST(ProblemReader, AcceptsWindowsLineEndsAndCommas) {
  // Commas separate values like blanks, and each trailing '\r' is stripped before tokens are
  // taken: NT 2, NX 1, C 0.5, NCAND 1.
  std::string text = "# c\r\n 2, 1, 0.5, 1\r\n 2 7.5 1x0\r\n 2 2 1.0\r\n";
  Problem p = parse_problem(text, "w");
  ASSERT_EQ(p.n(), 1);
  EXPECT_EQ(p.record[0], 2);
  EXPECT_DOUBLE_EQ(p.a(0, 0), 1.0);
}

// Labels hold what the pedigree's identifiers hold, blanks and numbers
// included. Candidate 2's label (60 characters) is moved whole to the next
// line, which then reads like a candidate line; candidate 3's (86) fills a
// line and runs on to one that reads like one too.
TEST(ProblemReader, LabelLinesThatReadLikeNumbersStayLabels) {
  // " 3 0.9 mmm..." would read as candidate 3 with value 0.9. Candidate 2's line holds no label,
  // and the numbered-layout test fails because character 12 is 'm', not a blank, so the line is
  // taken as a continuation.
  const std::string moved = "3 0.9 " + std::string(54, 'm');
  // The line of a blank and 79 's' is 80 characters long, so the label stays open, and " 4 1.5 b"
  // is too short for the numbered layout.
  const std::string split = std::string(79, 's') + "4 1.5 b";
  const std::string text =
      "# y_in.txt - input text file for selection with equal contributions\n"
      "           5           2  1.250000000000000E-001           3\n"
      "           2   12.50000    \n"
      " " +
      moved +
      "\n"
      "           3  -3.500000    \n"
      " " +
      split.substr(0, 79) +
      "\n"
      " " +
      split.substr(79) +
      "\n"
      "           4   1.000000     4 0.5 c\n"
      "           2           2   1.00000000000000     \n"
      "           3           3   1.00000000000000     \n"
      "           3           4  0.500000000000000     \n"
      "           4           4   1.00000000000000     \n";
  Problem p = parse_problem(text, "y_in.txt");
  EXPECT_EQ(p.record, (std::vector<int32_t>{2, 3, 4}));
  // Neither 0.9 nor 1.5 appears, so both look-alike lines were skipped as labels.
  EXPECT_EQ(p.value, (std::vector<double>{12.5, -3.5, 1.0}));
  EXPECT_DOUBLE_EQ(p.a(1, 2), 0.5);
  EXPECT_DOUBLE_EQ(p.a(2, 2), 1.0);
}

// The candidates' block is weighed before it is taken: 400 candidates need
// 1.28 MB, more than the 1 MB allowed here.
TEST(ProblemReader, BlockLargerThanTheMemoryIsRefusedWithItsSize) {
  // Four hundred candidates, each "i 1.0 a", with no matrix lines, since the block is refused
  // before any is read.
  std::string text = "# c\n400 1 0.5 400\n";
  for (int i = 1; i <= 400; ++i) text += std::to_string(i) + " 1.0 a\n";
  try {
    // The block takes 400 * 400 * 8 = 1,280,000 bytes, which byte_text shows as "1.3 MB", against
    // 1e6 shown as "1.0 MB".
    parse_problem(text, "big_in.txt", 1e6);
    FAIL() << "took a block larger than the memory";
  } catch (const MemoryError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("400 x 400 relationship matrix of the candidates (1.3 MB)"), std::string::npos) << what;
    EXPECT_NE(what.find("1.0 MB"), std::string::npos) << what;
  }
  // One diagonal line per candidate completes the file, and with 2e6 bytes the 1.28 MB block fits.
  for (int i = 1; i <= 400; ++i) text += std::to_string(i) + " " + std::to_string(i) + " 1.0\n";
  EXPECT_EQ(parse_problem(text, "big_in.txt", 2e6).n(), 400);
}

// A malformed file and a piece of the message it must raise.
struct BadCase {
  const char* text;
  const char* expect;  // part of the message
};

class ProblemReaderErrors : public ::testing::TestWithParam<BadCase> {};

// Worked numbers for the Unusable cases: C = 1e306 with NX 20 gives a limit of 2 * 1e306 * 400 =
// 8e308, beyond the double range. The file of 30 bytes cannot hold 2e9 records. 1e39 exceeds the
// float maximum of about 3.4e38. With two candidates and NX 1, the largest element allowed is
// sqrt(max / 2), about 9.5e153, so 1e308 is refused.
TEST_P(ProblemReaderErrors, NameFileLineAndValue) {
  try {
    parse_problem(GetParam().text, "bad_in.txt");
    FAIL() << "accepted a malformed file";
  } catch (const ProblemError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().expect), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProblemReaderErrors,
    ::testing::Values(BadCase{"", "bad_in.txt, line 1"},
                      BadCase{"# c\n 3 2 abc 1\n", "line 2: counts line needs NT NX C NCAND: \" 3 2 abc 1\""},
                      BadCase{"# c\n 3 0 0.1 1\n", "line 2: NX must be at least 1"},
                      BadCase{"# c\n 3 1 0.1 2\n 1 2.0 a\n", "line 4: missing candidate line 2"},
                      BadCase{"# c\n 3 1 0.1 1\n 7 2.0 a\n", "line 3: candidate record number outside 1..NT"},
                      BadCase{"# c\n 3 1 0.1 1\n 1 x2.0 a\n", "line 3: candidate line needs a value"},
                      BadCase{"# c\n 3 1 0.1 1\n 1 2.0 a\n 1 1 1.0\n 1 9 0.5\n", "line 5: matrix index outside 1..NT"},
                      BadCase{"# c\n 3 1 0.1 1\n 1 2.0 a\n 1 1 1.0\n 1 2\n", "line 5: matrix line needs I J A(I,J)"},
                      BadCase{"# c\n 3 1 0.1 1\n 2 2.0 a\n 1 1 1.0\n", "candidate record 2 has no positive diagonal"}));

// Values no selection can be computed with, and counts the file cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Unusable, ProblemReaderErrors,
    ::testing::Values(
        BadCase{"# c\n 3 1 NaN 1\n", "line 2: the coancestry limit C must be a finite number: \" 3 1 NaN 1\""},
        BadCase{"# c\n 3 1 Infinity 1\n", "line 2: the coancestry limit C must be a finite number"},
        BadCase{"# c\n 3 1 0 1\n", "line 2: the coancestry limit C must be above 0"},
        BadCase{"# c\n 3 1 -0.1 1\n", "line 2: the coancestry limit C must be above 0"},
        BadCase{"# c\n 3 20 1e306 1\n", "line 2: the coancestry limit C is too large"},
        BadCase{"#\n2000000000 1 0.1 2000000000\n",
                "line 2: NT of 2000000000 records cannot fit in a file of 30 bytes"},
        BadCase{"# c\n 3 1 0.1 1\n 1 NaN a\n", "line 3: candidate value is not a finite number: \" 1 NaN a\""},
        BadCase{"# c\n 3 1 0.1 1\n 1 Infinity a\n", "line 3: candidate value is not a finite number"},
        BadCase{"# c\n 3 1 0.1 1\n 1 -Infinity a\n", "line 3: candidate value is not a finite number"},
        BadCase{"# c\n 3 1 0.1 1\n 1 1e39 a\n", "line 3: candidate value lies outside the single-precision range"},
        BadCase{"# c\n 3 1 0.1 1\n 1 2.0 a\n 1 1 NaN\n", "line 4: matrix element is not a finite number"},
        BadCase{"# c\n 2 1 0.5 2\n 1 1 a\n 2 2 b\n 1 1 1\n 2 2 1\n 1 2 1e308\n",
                "line 7: matrix element is too large: sums of its products would overflow: \" 1 2 1e308\""}));

}  // namespace
}  // namespace quorv
