/*
 * Tests for the data-file stage, each run through read_file on a file written into a temporary
 * directory with chosen FLAGTYPE, MINFLAG and NX settings. read_file sorts the stage's ending into
 * three kinds: it returns, it stops through the wait-and-stop ending, or it throws a TextError. It
 * also keeps the console text and the NT and NCAND left in the Run. Since the storage is shared at
 * namespace scope, every run releases it first. Cases cover the record layouts and families,
 * flagged and non-finite values, the census check against the candidates, and messages that name
 * the faulty file and line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/stages.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::TempDir;

// Stopped is recorded when platform::ProgramStop is caught. The flagged-record and census checks
// end that way, after "Click ENTER to terminate..." appears on the screen.
enum class Ending { Read, Stopped, TextError };

// Every field is filled whatever the ending, so a test can check the screen and counts after an
// error or a stop as well.
struct Outcome {
  Ending ending = Ending::Read;
  std::string screen;
  std::string error;  // the TextError's message
  int32_t NT = -1, NCAND = -1;
  std::string path;
};

// Writes `content` as the data file and runs the stage on it with the given
// settings; NCAND starts at -7 so that "not set" shows.
Outcome read_file(const std::string& content, int16_t flagtype, int16_t minflag, int32_t nx = 0) {
  // Storage from an earlier case would otherwise stay allocated, and checks on MAXN, INDID.hi() or
  // FX.allocated() would see it.
  storage::release_all();
  TempDir dir;
  Outcome out;
  out.path = dir.write("ped.txt", content);
  CapturedConsole cc;
  Run run(cc.console());
  run.set.DATAFILE = out.path;
  run.set.FLAGTYPE = flagtype;
  run.set.MINFLAG = minflag;
  run.set.NX = nx;
  run.NCAND = -7;
  // The stage reads from this source twice, rewinding it between the counting pass and the reading
  // pass.
  run.data = std::make_unique<textio::FileSource>(out.path);
  // Only the two expected exception types are caught; any other escapes and fails the test.
  try {
    read_data_file(run);
  } catch (const platform::ProgramStop&) {
    out.ending = Ending::Stopped;
  } catch (const textio::TextError& e) {
    out.ending = Ending::TextError;
    out.error = e.what();
  }
  out.screen = cc.screen();
  out.NT = run.NT;
  out.NCAND = run.NCAND;
  return out;
}

// The stage always prints this before reading. A screen equal to it alone shows that no record was
// flagged and no check stopped the run.
std::string start_message(const std::string& path) {
  return "\n*** One moment while we check the data in: \n          " + path + "\n";
}

// Expected values of one record after the read. MINC is 0 when the Minimum column is not read.
struct Row {
  std::string id, mother, father;
  float ebv, maxc, minc;
  // FAMILY is built only for equal contributions, so unequal cases expect the blank it was set up
  // with.
  std::string family;  // "" where it is not built
};

// FLAGTYPE 1 never resets or counts NCAND, so those cases expect the -7 that read_file put there.
struct VariantCase {
  const char* name;
  int16_t flagtype, minflag;
  std::string content;
  int32_t ncand;  // -7: not set
  std::vector<Row> rows;
};

// In the first case MINFLAG is 1, but without FLAGTYPE 1 no Minimum is read. Five fields are read,
// and NCAND is 2 because T9 and C1 have Max above 0 while P1 has 0. A mother of 0 gives "0x" plus
// the individual, so T9 gets "0xT9". C1's mother M2 gives "M2x0".
TEST(ReadDataFile, RecordVariantsAndFamilies) {
  // The identifier is cut to 256 characters on reading, and its family "0x" plus those 256 is
  // expected whole.
  const std::string long_id(300, 'L');
  const VariantCase cases[] = {
      {"equal: families, candidates, Minimum 0",
       0,
       1,
       "Ind Mum Dad EBV Max\nT9 0 F1 3.25 2\nC1 M2 0 -1 1\nP1 0 0 2 0\n",
       2,
       {{"T9", "0", "F1", 3.25f, 2, 0, "0xT9"},
        {"C1", "M2", "0", -1, 1, 0, "M2x0"},
        {"P1", "0", "0", 2, 0, 0, "0xP1"}}},
      {"equal: a sixth column is ignored", 0, 0, "h\nA B C 1 0.5 0.25\n", 1, {{"A", "B", "C", 1, 0.5f, 0, "BxC"}}},
      {"unequal with Minimum",
       1,
       1,
       "h\nA 0 0 1.5 0.3 0.1\nB A 0 -2e1 0 0\n",
       -7,
       {{"A", "0", "0", 1.5f, 0.3f, 0.1f, ""}, {"B", "A", "0", -20, 0, 0, ""}}},
      {"unequal without Minimum: a sixth column is ignored",
       1,
       0,
       "h\nA 0 0 1 2 9\n",
       -7,
       {{"A", "0", "0", 1, 2, 0, ""}}},
      {"tabs, commas, quotes and CRLF line ends",
       0,
       0,
       "id,mum,dad,ebv,max\r\n'A 1',\t0 ,  0,1,1\r\n\"B,2\"\t'A 1'\t0\t2\t0\r\n",
       1,
       {{"A 1", "0", "0", 1, 1, 0, "0xA 1"}, {"B,2", "A 1", "0", 2, 0, 0, "A 1x0"}}},
      {"blank lines before the header are passed over",
       0,
       0,
       "\n \t\n\nheader\nA 0 0 1 1\n",
       1,
       {{"A", "0", "0", 1, 1, 0, "0xA"}}},
      {"a last line without a line end is a record",
       1,
       0,
       "h\nA 0 0 1 1\nB A 0 2 1",
       -7,
       {{"A", "0", "0", 1, 1, 0, ""}, {"B", "A", "0", 2, 1, 0, ""}}},
      {"an identifier keeps its first 256 characters",
       0,
       0,
       "h\n" + long_id + " 0 0 1 1\n",
       1,
       {{std::string(256, 'L'), "0", "0", 1, 1, 0, "0x" + std::string(256, 'L')}}},
      {"a header only: no records", 0, 0, "Individual Mother Father Value Maximum\n", 0, {}},
      {"a byte-order mark alone before the header is a blank line",
       0,
       0,
       "\xEF\xBB\xBF\r\nIndividual Mother Father Value Maximum\r\nA 0 0 1 1\r\n",
       1,
       {{"A", "0", "0", 1, 1, 0, "0xA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = read_file(c.content, c.flagtype, c.minflag, 0);
    ASSERT_EQ(out.ending, Ending::Read) << out.error;
    EXPECT_EQ(out.screen, start_message(out.path));
    const auto n = static_cast<int32_t>(c.rows.size());
    EXPECT_EQ(out.NT, n);
    EXPECT_EQ(out.NCAND, c.ncand);
    // Before the census is known, record_storage sizes MAXN as NT + 10 + 55. For the three-record
    // case that is 68.
    EXPECT_EQ(storage::MAXN, n + 10 + 10 * 11 / 2);
    // Records are indexed from 1, so the last index equals the record count.
    EXPECT_EQ(storage::INDID.hi(), n);
    for (int32_t i = 1; i <= n; ++i) {
      const Row& r = c.rows[static_cast<size_t>(i - 1)];
      EXPECT_EQ(textio::rtrim(storage::INDID(i)), r.id) << i;
      EXPECT_EQ(textio::rtrim(storage::FEMALEID(i)), r.mother) << i;
      EXPECT_EQ(textio::rtrim(storage::MALEID(i)), r.father) << i;
      EXPECT_EQ(storage::EBV(i), r.ebv) << i;
      EXPECT_EQ(storage::MAXC(i), r.maxc) << i;
      EXPECT_EQ(storage::MINC(i), r.minc) << i;
      EXPECT_EQ(textio::rtrim(storage::FAMILY(i)), r.family) << i;
    }
  }
}

// B's Value equals the threshold and is not below it. D and E are not candidates (Max 0 and -1). C
// at -5e8 and G at about -4e11 with Max 0.5 are flagged.
TEST(ReadDataFile, FlaggedRecordsAreAllReportedThenTheRunStops) {
  // Records 3 and 7 are flagged; exactly -4e8, and a low Value on a
  // non-candidate, are not.
  const std::string content =
      "h\nA 0 0 1 1\nB 0 0 -400000000 1\nC 0 0 -5e8 1\nD 0 0 -9e9 0\n"
      "E 0 0 -9e9 -1\nF 0 0 1 1\nG 0 0 -400000001e3 0.5\n";
  // flag_record does not look at FLAGTYPE, so both contribution types give the same lines.
  for (const int16_t flagtype : {int16_t{0}, int16_t{1}}) {
    const Outcome out = read_file(content, flagtype, 0);
    EXPECT_EQ(out.ending, Ending::Stopped) << out.error;
    EXPECT_EQ(out.screen, start_message(out.path) +
                              "*** Record            3 has a non-numeric value for EBV and MaxC > 0\n"
                              "*** Record            7 has a non-numeric value for EBV and MaxC > 0\n"
                              "*** Please correct            2 records with flagged errors and rerun ***\n"
                              "\nClick ENTER to terminate...");
  }
}

// No solver may be given a value that is not a finite number: such a record
// is named, counted and ends the run as a flagged one does.
TEST(ReadDataFile, ValuesThatAreNotFiniteNumbersAreFlagged) {
  struct Case {
    const char* name;
    int16_t flagtype, minflag;
    const char* record;              // record 2, after a good one
    std::vector<std::string> lines;  // each after "*** Record            2 has "
  };
  // A candidate's -inf is below the threshold and so is called non-numeric. Its +Inf is not below
  // it and not NaN, so it falls to the non-finite message that names Infinity.
  const Case cases[] = {
      {"candidate's Value NaN", 0, 0, "B 0 0 NaN 1", {"a non-numeric value for EBV and MaxC > 0"}},
      {"candidate's Value -Inf", 1, 0, "B 0 0 -inf 1", {"a non-numeric value for EBV and MaxC > 0"}},
      {"candidate's Value +Inf", 0, 0, "B 0 0 +Inf 1", {"a value for EBV that is not a finite number: Infinity"}},
      {"ancestor's Value NaN", 1, 0, "B 0 0 nan 0", {"a value for EBV that is not a finite number: NaN"}},
      {"ancestor's Value -Infinity",
       1,
       0,
       "B 0 0 -Infinity -1",
       {"a value for EBV that is not a finite number: -Infinity"}},
      {"Maximum NaN", 0, 0, "B 0 0 1 NaN", {"a value for MaxC that is not a finite number: NaN"}},
      {"Maximum Infinity", 1, 1, "B 0 0 1 Infinity 0", {"a value for MaxC that is not a finite number: Infinity"}},
      {"Minimum NaN", 1, 1, "B 0 0 1 1 NaN", {"a value for MinC that is not a finite number: NaN"}},
      {"Minimum -Inf", 1, 1, "B 0 0 1 1 -inf", {"a value for MinC that is not a finite number: -Infinity"}},
      {"three faults, one record",
       1,
       1,
       "B 0 0 NaN NaN NaN",
       {"a value for EBV that is not a finite number: NaN", "a value for MaxC that is not a finite number: NaN",
        "a value for MinC that is not a finite number: NaN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first record has six values, so it reads cleanly both with and without the Minimum
    // column.
    const Outcome out = read_file(std::string("h\nA 0 0 1 1 0\n") + c.record + "\n", c.flagtype, c.minflag);
    EXPECT_EQ(out.ending, Ending::Stopped) << out.error;
    std::string named;
    for (const std::string& line : c.lines) named += "*** Record            2 has " + line + "\n";
    EXPECT_EQ(out.screen, start_message(out.path) + named +
                              "*** Please correct            1 records with flagged errors and rerun ***\n"
                              "\nClick ENTER to terminate...");
  }
  // A sixth column that is not read is not checked.
  EXPECT_EQ(read_file("h\nA 0 0 1 1 NaN\n", 1, 0).ending, Ending::Read);
}

// A census larger than the candidates can supply ends the run once the
// records are read, before the pedigree rows (which grow with the square of
// the census size) are set up.
TEST(ReadDataFile, CensusBeyondTheCandidatesEndsTheRunBeforeThePedigreeRows) {
  struct Case {
    const char* name;
    int16_t flagtype;
    std::string content;
    int32_t nx;
    std::string message;  // "" when the census fits; % stands for the file
  };
  // Nine candidates with Max 1, and a tenth with Max 0 that is not a candidate.
  const std::string ten_records = [] {
    std::string s = "h\n";
    for (int i = 1; i <= 10; ++i) s += "I" + std::to_string(i) + " 0 0 1 " + (i <= 9 ? "1" : "0") + "\n";
    return s;
  }();
  // A's 2.9 is cut to 2 and B gives 1, so the sum is 3. C (0) and D (-3) are not candidates, which
  // makes 2 candidates.
  const std::string maxima = "h\nA 0 0 1 2.9\nB 0 0 1 1\nC 0 0 1 0\nD 0 0 1 -3\n";
  // Each 0.7 is cut to 0 whole copies, so ten candidates supply nothing.
  std::string tenths = "h\n";
  for (int i = 1; i <= 10; ++i) tenths += "T" + std::to_string(i) + " 0 0 1 0.7\n";
  const Case cases[] = {
      {"equal: every candidate", 0, ten_records, 9, ""},
      {"equal: one more than the candidates", 0, ten_records, 10,
       "the census size 10 is more than the 9 candidates (records with MaxC > 0) in %"},
      {"equal: a census of 32767 on ten records", 0, ten_records, 32767,
       "the census size 32767 is more than the 9 candidates (records with MaxC > 0) in %"},
      {"unequal: up to the sum of the maxima", 1, maxima, 3, ""},
      {"unequal: beyond the sum of the maxima", 1, maxima, 4,
       "the census size 4 is more than the candidates can supply: the maxima of the 2 candidates (records with MaxC "
       "> 0) in %, cut to whole copies, add up to 3"},
      {"unequal: maxima below one copy supply none", 1, tenths, 7,
       "the census size 7 is more than the candidates can supply: the maxima of the 10 candidates (records with MaxC "
       "> 0) in %, cut to whole copies, add up to 0"},
      {"unequal: no candidates", 1, "h\nA 0 0 1 0\n", 1,
       "the census size 1 is more than the candidates can supply: the maxima of the 0 candidates (records with MaxC "
       "> 0) in %, cut to whole copies, add up to 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = read_file(c.content, c.flagtype, 0, c.nx);
    if (c.message.empty()) {
      EXPECT_EQ(out.ending, Ending::Read) << out.error;
      // Once the census fits, pedigree storage raises MAXN to NT + 10 + (NX+10)(NX+11)/2. For the
      // maxima file with NX 3 that is 4 + 10 + 91 = 105.
      EXPECT_EQ(storage::MAXN, out.NT + 10 + (c.nx + 10) * (c.nx + 11) / 2);
      EXPECT_TRUE(storage::FX.allocated());
      continue;
    }
    std::string message = c.message;
    // The file's path is known only after it is written, so it replaces the % in the expected
    // text.
    message.replace(message.find('%'), 1, out.path);
    EXPECT_EQ(out.ending, Ending::Stopped) << out.error;
    EXPECT_EQ(out.screen, start_message(out.path) + "*** Sorry ... " + message + "\n\nClick ENTER to terminate...");
    // pedigree_storage runs only after check_census returns, so a stopped run leaves these rows
    // unallocated.
    EXPECT_FALSE(storage::FEMALE.allocated());
    EXPECT_FALSE(storage::FX.allocated());
  }
}

// Only fragments are checked, because the whole message also carries the text layer's own wording.
struct ErrorCase {
  const char* name;
  int16_t flagtype, minflag;
  std::string content;
  std::vector<std::string> says;  // the message holds each of these
};

TEST(ReadDataFile, BadInputEndsWithAMessageNamingFileAndLine) {
  const ErrorCase cases[] = {
      {"empty file", 0, 0, "", {"is empty or holds only blank lines"}},
      {"only blank lines", 0, 0, "\n  \n\t\n", {"is empty or holds only blank lines"}},
      {"only a byte-order mark", 0, 0, "\xEF\xBB\xBF\r\n", {"is empty or holds only blank lines"}},
      {"blank line among the records", 0, 0, "h\nA 0 0 1 1\n\nB 0 0 1 1\n", {"line 3 of data file", "is blank"}},
      {"blank line after the records", 0, 0, "h\nA 0 0 1 1\nB 0 0 1 1\n   \n", {"line 4 of data file", "is blank"}},
      {"record short of a field",
       0,
       0,
       "h\nA 0 0 1\nB 0 0 1 1\nC 0 0 1 1\n",
       {"line 2 of data file", "holds 4 of the 5 fields"}},
      {"last record short of a field",
       1,
       0,
       "h\nA 0 0 1 1\nB 0 0 1",
       {"line 3 of data file", "holds 4 of the 5 fields"}},
      {"Minimum announced but missing",
       1,
       1,
       "h\nA 0 0 1 1\nB 0 0 1 1\n",
       {"line 2 of data file", "holds 5 of the 6 fields", "Minimum"}},
      {"non-numeric Value", 0, 0, "h\nA 0 0 1 1\nB 0 0 abc 1\n", {"record 2", "abc"}},
      {"non-numeric Maximum", 1, 0, "h\nA 0 0 1 x1\n", {"record 1", "x1"}},
      {"non-numeric Minimum", 1, 1, "h\nA 0 0 1 1 NA\n", {"record 1", "NA"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = read_file(c.content, c.flagtype, c.minflag);
    // The checks below read the error text, which exists only on this ending.
    ASSERT_EQ(out.ending, Ending::TextError);
    EXPECT_NE(out.error.find(out.path), std::string::npos) << out.error;
    for (const auto& s : c.says) EXPECT_NE(out.error.find(s), std::string::npos) << out.error;
    // The error is thrown rather than printed, so the screen keeps only the opening lines.
    EXPECT_EQ(out.screen, start_message(out.path));
  }
}

TEST(ReadDataFile, FlaggedRecordsBeforeABlankLineAreShownBeforeTheError) {
  const Outcome out = read_file("h\nA 0 0 -5e8 1\n\nB 0 0 1 1\n", 0, 0);
  ASSERT_EQ(out.ending, Ending::TextError);
  EXPECT_NE(out.error.find("line 3 of data file"), std::string::npos) << out.error;
  EXPECT_EQ(out.screen,
            start_message(out.path) + "*** Record            1 has a non-numeric value for EBV and MaxC > 0\n");
}

}  // namespace
}  // namespace tavro
