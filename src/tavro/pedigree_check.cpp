// Step 7 of a run: the recoding and verification of the pedigree, or the
// quick check of a pedigree declared sorted; errors end the run.
#include <limits>
#include <string>
#include <vector>

#include "storage/allocatable_storage.h"
#include "tavro/endings.h"
#include "tavro/pedigree_check_forms.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/text.h"

namespace tavro {

namespace pedigree_check {

// Saturates instead of wrapping: a counter at 32,767 stays there, so 32,768 errors still read as
// 32,767.
void bump(int16_t& counter) {
  if (counter < std::numeric_limits<int16_t>::max()) ++counter;
}

void individual_message(Run& run, std::string_view id, std::string_view what) {
  textio::FreeLayout msg;
  msg.add(std::string_view("*** Individual ")).add(textio::rtrim_view(id)).add(what);
  run.con.free(msg);
}

void individual_message(Run& run, std::string_view id, std::string_view what, std::string_view parent,
                        std::string_view tail) {
  textio::FreeLayout msg;
  msg.add(std::string_view("*** Individual "))
      .add(textio::rtrim_view(id))
      .add(what)
      .add(textio::rtrim_view(parent))
      .add(tail);
  run.con.free(msg);
}

void individual_note(Run& run, std::string_view head, std::string_view tail) {
  constexpr size_t kWidth = 80;
  constexpr std::string_view kIndent = "    ";
  std::vector<std::string> lines = textio::FreeLayout().add(head).lines();
  // The tail's leading blank counts toward the 80 columns. A 31-column last line and a 50-column
  // tail make 81, so the tail moves down.
  if (lines.back().size() + tail.size() <= kWidth) {
    lines.back() += tail;
  } else {
    // Leading blanks of a moved tail are dropped so it starts right after the four-blank indent. A
    // tail of blanks only (npos) is kept whole.
    const size_t start = tail.find_first_not_of(' ');
    lines.push_back(std::string(kIndent) + std::string(tail.substr(start == std::string_view::npos ? 0 : start)));
  }
  for (const std::string& l : lines) run.con.line(l);
}

// A NaN in either bound compares false and passes.
void minimum_test(Run& run, int32_t i, Counters& counts) {
  if (storage::MINC(i) > storage::MAXC(i)) {
    bump(counts.ERRN);
    individual_message(run, storage::INDID(i), ": specified Minimum is greater than the Maximum");
  }
}

}  // namespace pedigree_check

void check_pedigree(Run& run) {
  pedigree_check::Counters counts;
  run.con.line();
  // Any nonzero PCHK takes the recoding; only 0 takes the quick check.
  if (run.set.PCHK != 0) {
    run.con.line("*** Recoding pedigree IDs and checking sort order");
    pedigree_check::recode_pedigree(run, counts);
  } else {
    run.con.line("*** Quick check of data, pedigree verification skipped");
    pedigree_check::quick_check(run, counts);
  }
  // Both forms go through every record before this test, so all messages are on screen before the
  // closing one.
  if (counts.any()) {
    run.con.line();
    run.con.free(textio::FreeLayout().add(std::string_view("Please correct errors in pedigree file and try again")));
    // The run ends here, and the tests see it as a RunReturn, so the good-data lines below are
    // skipped.
    wait_and_return(run);
  }
  run.con.line();
  run.con.line("*** Good, the input data look OK");
  run.con.line();
}

}  // namespace tavro
