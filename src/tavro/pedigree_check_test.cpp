/*
 * Drives check_pedigree the way a run does: check fills the shared storage arrays from a list of
 * records, runs the check on a captured console and returns how the run ended, the screen text and
 * the recoded FEMALE and MALE numbers. Most cases are tables compared against the whole screen,
 * which is the opening line, the messages and then either the good-data lines or the closing one.
 * A random pedigree compares the indexed recoding with a search over every earlier record. Other
 * tests cover the data-file line of an individual named 0, a parent that is not an integer in the
 * quick check, counters held at their 16-bit limit and an empty pedigree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "support/captured_console.h"
#include "support/temp_dir.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

using testing_support::CapturedConsole;
using testing_support::TempDir;

// maxc defaults to 1, so every record is a candidate unless a case says otherwise, and a repeated
// identifier then counts as an error; minc 0 keeps the Minimum test quiet.
struct Rec {
  std::string id, mother, father;
  float maxc = 1, minc = 0;
};

// Good: check_pedigree returned; Returned: it threw RunReturn after the closing message;
// TextError: a parent in the quick check could not be read as an integer.
enum class Ending { Good, Returned, TextError };

struct Outcome {
  Ending ending = Ending::Good;
  std::string screen;
  std::string error;
  std::vector<int32_t> female, male;
};

// Puts the records in the shared arrays as the reading pass would and runs the
// check. With `data_file`, the run holds that text as its data file, read to
// its end as the reading pass leaves it.
Outcome check(const std::vector<Rec>& recs, int16_t pchk, const std::string& data_file = "") {
  // The storage arrays are shared across tests, so each call releases them before setting them up
  // for the new record count.
  storage::release_all();
  const auto nt = static_cast<int32_t>(recs.size());
  storage::storage_setup(nt, 0);
  for (int32_t i = 1; i <= nt; ++i) {
    const Rec& r = recs[static_cast<size_t>(i - 1)];
    storage::INDID(i) = r.id;
    storage::FEMALEID(i) = r.mother;
    storage::MALEID(i) = r.father;
    storage::MAXC(i) = r.maxc;
    storage::MINC(i) = r.minc;
  }
  CapturedConsole cc;
  Run run(cc.console());
  run.set.DATAFILE = "/runs/ped.txt";
  run.set.PCHK = pchk;
  run.NT = nt;
  TempDir dir;
  if (!data_file.empty()) {
    run.data = std::make_unique<textio::FileSource>(dir.write("ped.txt", data_file));
    // The file is read to its end so that line_number() gives the last record's line, as data_line
    // expects.
    for (std::string line; run.data->next_line(line);) {
    }
  }
  Outcome out;
  // Both ways a run can end are caught, so the screen and the parent arrays are collected after a
  // refused run too.
  try {
    check_pedigree(run);
  } catch (const RunReturn&) {
    out.ending = Ending::Returned;
  } catch (const textio::TextError& e) {
    out.ending = Ending::TextError;
    out.error = e.what();
  }
  out.screen = cc.screen();
  // FEMALE and MALE are read for every record whatever the ending; the tables compare them only on
  // a clean pass.
  for (int32_t i = 1; i <= nt; ++i) {
    out.female.push_back(storage::FEMALE(i));
    out.male.push_back(storage::MALE(i));
  }
  return out;
}

const std::string kRecoding = "\n*** Recoding pedigree IDs and checking sort order\n";
const std::string kQuick = "\n*** Quick check of data, pedigree verification skipped\n";
const std::string kGood = "\n*** Good, the input data look OK\n\n";
// The leading blank comes from the free layout; "Click ENTER to terminate..." follows with no line
// end.
const std::string kClosing = "\n Please correct errors in pedigree file and try again\n\nClick ENTER to terminate...";

struct Case {
  const char* name;
  int16_t pchk;
  std::vector<Rec> recs;
  // Empty means a clean pass is expected, and then female and male are compared.
  std::string messages;               // the lines between the opening and the closing
  std::vector<int32_t> female, male;  // checked on a clean pass only
};

void expect_case(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome out = check(c.recs, c.pchk);
  const std::string opening = c.pchk != 0 ? kRecoding : kQuick;
  if (c.messages.empty()) {
    EXPECT_EQ(out.ending, Ending::Good) << out.error;
    EXPECT_EQ(out.screen, opening + kGood);
    EXPECT_EQ(out.female, c.female);
    EXPECT_EQ(out.male, c.male);
  } else {
    // On a refused run only the ending and the screen are checked, since the parent numbers need
    // not be complete.
    EXPECT_EQ(out.ending, Ending::Returned) << out.error;
    EXPECT_EQ(out.screen, opening + c.messages + kClosing);
  }
}

// In the first case C2's father C1 and C3's mother C1 both become record 3; a "0" parent becomes 0
// whatever the other side holds.
TEST(Recoding, ParentsBecomeNumbersOfTheLastEarlierRecord) {
  const Case cases[] = {
      {"unknown parents on either side",
       1,
       {{"P1", "0", "0"}, {"P2", "0", "0"}, {"C1", "P1", "P2"}, {"C2", "0", "C1"}, {"C3", "C1", "0"}},
       "",
       {0, 0, 1, 0, 3},
       {0, 0, 2, 3, 0}},
      {"trailing blanks never matter", 1, {{"A1   ", "0  ", "0"}, {"B", "A1", "0"}}, "", {0, 1}, {0, 0}},
      {"a 0 parent stays unknown beside a known one", 1, {{"A", "0", "0"}, {"C", "0", "A"}}, "", {0, 0}, {0, 1}},
      {"Maximum 0 with Minimum 0 passes", 1, {{"A", "0", "0", 0, 0}}, "", {0}, {0}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(Recoding, EveryErrorIsReportedThenTheRunReturns) {
  const Case cases[] = {
      {"record 1 with a parent",
       1,
       {{"A", "B", "0"}},
       " *** Individual A: Female parent B missing or out of order\n",
       {},
       {}},
      {"self-parent",
       1,
       {{"A", "0", "0"}, {"B", "0", "B"}},
       " *** Individual B: Male parent B missing or out of order\n",
       {},
       {}},
      {"later parent, both parents missing",
       1,
       {{"A", "B", "C"}, {"B", "0", "0"}, {"C", "0", "0"}},
       " *** Individual A: Female parent B missing or out of order\n"
       " *** Individual A: Male parent C missing or out of order\n",
       {},
       {}},
      {"A1 and a1 differ; a leading blank matters",
       1,
       {{"A1", "0", "0"}, {"B", "a1", " A1"}},
       " *** Individual B: Female parent a1 missing or out of order\n"
       " *** Individual B: Male parent  A1 missing or out of order\n",
       {},
       {}},
      {"Minimum above a negative Maximum, then a missing parent",
       1,
       {{"A", "0", "0", -1, 0}, {"B", "Q", "0", 2, 3}},
       " *** Individual A: specified Minimum is greater than the Maximum\n"
       " *** Individual B: specified Minimum is greater than the Maximum\n"
       " *** Individual B: Female parent Q missing or out of order\n",
       {},
       {}},
      {"an individual named 0, which then names no parent",
       1,
       {{"A", "0", "0"}, {"0  ", "0", "0"}, {"C", "0", "A"}},
       " *** Individual 0 on line 3: 0 is the code for an unknown parent\n",
       {},
       {}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(Recoding, AnIndividualNamed0IsRefusedAtItsLineOfTheDataFile) {
  // Blank lines before the header are passed over: the header is line 3.
  const Outcome out =
      check({{"A", "0", "0"}, {"0", "A", "0"}}, 1, "\n\nInd Mother Father Value Max\nA 0 0 1 1\n0 A 0 1 1\n");
  EXPECT_EQ(out.ending, Ending::Returned);
  EXPECT_EQ(out.screen, kRecoding + " *** Individual 0 on line 5: 0 is the code for an unknown parent\n" + kClosing);
}

// The Maximum is the fourth field: 0 makes a record no candidate, and the default 1 makes it one.
TEST(Recoding, RepeatedIdentifiersWarnAndCandidatesInTwoRecordsAreRefused) {
  struct RepeatCase {
    const char* name;
    std::vector<Rec> recs;
    std::string messages;
    Ending ending;
    std::vector<int32_t> female;  // checked on a clean pass only
  };
  // In the fourth case record 2 is no candidate but carries on record 1 as the last candidate, so
  // record 3, a candidate, is refused naming records 1 and 3. In the one-column case the head "
  // *** Warning -- Individual P555" is 31 columns and the tail is 50, which makes 81. The tail
  // therefore goes on the next line.
  const RepeatCase cases[] = {
      {"a repeat: the later record is the parent",
       {{"P5", "0", "0", 0}, {"P5  ", "0", "0", 1}, {"X", "P5", "0"}},
       " *** Warning -- Individual P5 repeated in records 1 and 2; parents use record 2\n",
       Ending::Good,
       {0, 0, 2}},
      {"a warning for each repeat",
       {{"P5", "0", "0", 0}, {"P5", "0", "0", 0}, {"P5", "0", "0", 0}, {"X", "P5", "0"}},
       " *** Warning -- Individual P5 repeated in records 1 and 2; parents use record 2\n"
       " *** Warning -- Individual P5 repeated in records 2 and 3; parents use record 3\n",
       Ending::Good,
       {0, 0, 0, 3}},
      {"a candidate in two records",
       {{"P5", "0", "0", 2}, {"P5", "0", "0", 1}},
       " *** Individual P5: candidate in records 1 and 2 -- would count as two trees\n",
       Ending::Returned,
       {}},
      {"a non-candidate between two candidate records",
       {{"P5", "0", "0", 2}, {"P5", "0", "0", 0}, {"P5", "0", "0", 1}},
       " *** Warning -- Individual P5 repeated in records 1 and 2; parents use record 2\n"
       " *** Individual P5: candidate in records 1 and 3 -- would count as two trees\n",
       Ending::Returned,
       {}},
      // Whole, the line would overrun 80 columns by one: the free layout would
      // move the last digit on and "record 2" would read as "record ".
      {"a warning one character longer than a line",
       {{"P555", "0", "0", 0}, {"P555", "0", "0", 0}},
       " *** Warning -- Individual P555\n"
       "    repeated in records 1 and 2; parents use record 2\n",
       Ending::Good,
       {0, 0}},
      {"a candidate in two records under a long identifier",
       {{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "0", "0", 2},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "0", "0", 1}},
       " *** Individual ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:\n"
       "    candidate in records 1 and 2 -- would count as two trees\n",
       Ending::Returned,
       {}},
      {"an identifier longer than a line",
       {{std::string(60, 'a') + std::string(40, 'b'), "0", "0", 0},
        {std::string(60, 'a') + std::string(40, 'b'), "0", "0", 0}},
       " *** Warning -- Individual " + std::string(53, 'a') + "\n " + std::string(7, 'a') + std::string(40, 'b') +
           "\n    repeated in records 1 and 2; parents use record 2\n",
       Ending::Good,
       {0, 0}},
  };
  // Clean passes compare the female parents only; the male side is 0 in every repeat case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = check(c.recs, 1);
    EXPECT_EQ(out.ending, c.ending);
    EXPECT_EQ(out.screen, kRecoding + c.messages + (c.ending == Ending::Good ? kGood : kClosing));
    if (c.ending == Ending::Good) {
      EXPECT_EQ(out.female, c.female);
    }
  }
}

// The search over every earlier record, as the recoding is defined.
void quadratic_recoding(const std::vector<Rec>& recs, std::vector<int32_t>& female, std::vector<int32_t>& male) {
  for (size_t i = 0; i < recs.size(); ++i) {
    const bool m0 = textio::same_text(recs[i].mother, "0"), f0 = textio::same_text(recs[i].father, "0");
    int32_t f = m0 ? 0 : -999999, m = f0 ? 0 : -999999;
    if (!m0 || !f0) {
      for (size_t j = 0; j < i; ++j) {
        if (textio::same_text(recs[i].mother, recs[j].id)) f = static_cast<int32_t>(j + 1);
        if (textio::same_text(recs[i].father, recs[j].id)) m = static_cast<int32_t>(j + 1);
      }
    }
    female.push_back(f);
    male.push_back(m);
  }
}

TEST(Recoding, GivesTheNumbersOfTheSearchOverEveryEarlierRecord) {
  // Many duplicates, trailing blanks and a few parents that come later.
  std::mt19937 rng(7);
  std::vector<Rec> recs;
  // Name k carries k % 3 trailing blanks, so the same identifier appears both padded and bare.
  auto name = [&](int k) { return "I" + std::to_string(k) + std::string(static_cast<size_t>(k % 3), ' '); };
  for (int i = 0; i < 3000; ++i) {
    auto parent = [&]() -> std::string {
      const int r = static_cast<int>(rng() % 10);
      if (r == 0) return "0";
      // Parents are drawn up to i / 2 + 5, past the identifiers met so far, so some are missing or
      // come later.
      return name(static_cast<int>(rng() % static_cast<unsigned>(i / 2 + 5)));
    };
    // Identifiers are drawn from I0 up to I(i / 2), which gives many duplicates and so many repeat
    // warnings.
    recs.push_back({name(static_cast<int>(rng() % static_cast<unsigned>(i / 2 + 1))), parent(), parent()});
  }
  std::vector<int32_t> female, male;
  quadratic_recoding(recs, female, male);
  const Outcome out = check(recs, 1);
  EXPECT_EQ(out.female, female);
  EXPECT_EQ(out.male, male);
  // Because the default Maximum is 1, repeats are also candidates in two records, another reason
  // the run is refused.
  EXPECT_EQ(out.ending, Ending::Returned);  // some parents come later or not at all
}

// With "1, 2, 3, 5", record 4 holds 5, so one not-consecutive message appears. In "each identifier
// message once", records 2 and 3 differ from their numbers and x and y are not integers, yet each
// kind is written once. Father 9 of record 4 is refused because 9 >= 4. So is mother 2 of record
// 2, since a parent must be below its own record.
TEST(QuickCheck, IdentifiersAreRecordNumbersAndParentsEarlierRecords) {
  const Case cases[] = {
      {"clean, parents taken as numbers",
       0,
       {{"1", "0", "0"}, {"2", "0", "0"}, {"3", "1", "2"}, {"4", "0", "3"}},
       "",
       {0, 0, 1, 0},
       {0, 0, 2, 3}},
      {"1, 2, 3, 5: one message at record 4",
       0,
       {{"1", "0", "0"}, {"2", "0", "0"}, {"3", "0", "0"}, {"5", "0", "0"}},
       " *** Integer ID numbers are not consecutive -- quick check halted!\n",
       {},
       {}},
      {"each identifier message once",
       0,
       {{"1", "0", "0"}, {"3", "0", "0"}, {"4", "0", "0"}, {"x", "0", "0"}, {"y", "0", "0"}},
       " *** Integer ID numbers are not consecutive -- quick check halted!\n"
       " *** IND column must be integer value for quick check -- check halted!\n",
       {},
       {}},
      {"father 9 with NT = 6 is refused",
       0,
       {{"1", "0", "0"}, {"2", "0", "0"}, {"3", "0", "0"}, {"4", "1", "9"}, {"5", "0", "0"}, {"6", "0", "0"}},
       " *** Individual 4: Male parent 9 is not the number of an earlier record\n",
       {},
       {}},
      {"self, later and negative parents are refused",
       0,
       {{"1", "0", "0"}, {"2", "2", "3"}, {"3", "-1", "1"}},
       " *** Individual 2: Female parent 2 is not the number of an earlier record\n"
       " *** Individual 2: Male parent 3 is not the number of an earlier record\n"
       " *** Individual 3: Female parent -1 is not the number of an earlier record\n",
       {},
       {}},
      {"a Minimum error and a not-consecutive error: both, one closing",
       0,
       {{"1", "0", "0", -1, 0}, {"3", "0", "0"}},
       " *** Individual 1: specified Minimum is greater than the Maximum\n"
       " *** Integer ID numbers are not consecutive -- quick check halted!\n",
       {},
       {}},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(QuickCheck, AParentThatIsNoIntegerEndsTheRunNamingTheRecord) {
  // "A7" cannot be read as an integer, so the quick check throws before any closing message. The
  // error must name the parent, the record and the DATAFILE set in check.
  const Outcome out = check({{"1", "0", "0"}, {"2", "1", "A7"}}, 0);
  ASSERT_EQ(out.ending, Ending::TextError);
  for (const char* s : {"A7", "record 2", "/runs/ped.txt"})
    EXPECT_NE(out.error.find(s), std::string::npos) << out.error;
}

TEST(PedigreeCheck, CountersThatReachTheir16BitLimitStillEndTheRun) {
  std::vector<Rec> recs;
  // Each record has Minimum 1 above Maximum 0, so ERRN is bumped 32,768 times and stops at 32,767.
  // The identifiers are consecutive and distinct, so no other counter is touched in either form.
  for (int i = 1; i <= 32768; ++i) recs.push_back({std::to_string(i), "0", "0", 0, 1});
  for (const int16_t pchk : {int16_t{0}, int16_t{1}}) {
    const Outcome out = check(recs, pchk);
    EXPECT_EQ(out.ending, Ending::Returned);
    EXPECT_TRUE(out.screen.ends_with(kClosing));
  }
}

TEST(PedigreeCheck, NoRecordsPass) {
  // With NT = 0 neither loop runs and nothing is counted, so both forms end with the good-data
  // lines.
  for (const int16_t pchk : {int16_t{0}, int16_t{1}}) expect_case({"no records", pchk, {}, "", {}, {}});
}

}  // namespace
}  // namespace tavro
