/*
 * Reads back what the cone solver left after a successful run. Three figures from its log are
 * copied into the run's log, and its shares become proportions in PROPORTION. cone_solver_results
 * opens the log named from ROOTNAME, then calls copy_solver_figures before read_proportions.
 * Either one throws TextError on a missing file or short input. The log is then flushed before the
 * error is passed on, so what was already written stays in it.
 */
#include <string>

#include "storage/allocatable_storage.h"
#include "tavro/cone_results_parts.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/line_source.h"
#include "textio/number_forms.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

const std::string kTen(10, ' ');

// Copies the three figures of the solver's own log into the run's log. Each
// key is searched for after the record of the one before.
void copy_solver_figures(Run& run) {
  const std::string path = textio::rtrim(run.ECOSINFO);
  textio::FileSource src(path);
  if (!src.is_open()) throw textio::TextError("cannot open the SOCP log \"" + path + "\"");
  std::string key, skip1, skip2;

  double ttotal = 0.0;
  // find_key leaves the key record next, so read_free takes the key itself, then the words before
  // the number; in "ttotal = 0.0123", skip1 receives "=" and ttotal receives 0.0123.
  find_key(src, "ttotal");
  textio::read_free(
      src, {textio::Item::text(key, kNameLength), textio::Item::text(skip1, kNameLength), textio::Item::f64(ttotal)});
  run.log << " Total computational time to find SOCP optimum =" << textio::fixed_2_8(ttotal) << " seconds\n";

  double primal = 0.0;
  // Each search starts where the last read stopped, so primal must come after ttotal in the file,
  // or find_key reaches the end and throws.
  find_key(src, "primal");
  textio::read_free(src, {textio::Item::text(key, kNameLength), textio::Item::text(skip1, kNameLength),
                          textio::Item::text(skip2, kNameLength), textio::Item::f64(primal)});
  // The solver minimises the negated average value.
  run.log << " Average genetic value of optimized proportions =" << textio::exp_13(-primal) << '\n';

  int32_t iterations = 0;
  find_key(src, "iteration");
  textio::read_free(src, {textio::Item::text(key, kNameLength), textio::Item::text(skip1, kNameLength),
                          textio::Item::i32(iterations)});
  run.log << " Total iterations required to find optimum =" << textio::int_w(iterations, 12) << '\n';
}

// Reads the solver's shares into PROPORTION as proportions of the group.
void read_proportions(Run& run) {
  using storage::PROPORTION;
  const std::string path = textio::rtrim(run.SOCPOUT);
  textio::FileSource src(path);
  // The name is logged before the open is checked, so a failed run still shows in the log which
  // file was sought.
  run.log << "*** SOCP solution extracted from: \n" << kTen << path << "\n\n";
  if (!src.is_open()) {
    run.log.flush();
    throw textio::TextError("cannot open the SOCP proportions file \"" + path + "\"");
  }
  std::string header;
  textio::read_free(src, {textio::Item::text(header, kNameLength)});
  double sum = 0.0;
  // Only the first NT share records are read. With ZN 20, shares 5, 0 and 15 give 0.25, 0 and
  // 0.75, and the sum is 1.0000E+00.
  for (int32_t i = 1; i <= run.NT; ++i) {
    int32_t index = 0;
    float share = 0.0f;
    textio::read_free(src, {textio::Item::i32(index), textio::Item::f32(share)});
    PROPORTION(i) = static_cast<float>(static_cast<double>(share) / run.ZN);
    sum += static_cast<double>(PROPORTION(i));
  }
  run.log << textio::pad(" Sum of contributions =", 50) << textio::exp_13(sum) << '\n';
}

}  // namespace

void cone_solver_results(Run& run) {
  run.con.free(textio::FreeLayout().add("    SOCP run successful!"));
  // ZN must be set before read_proportions divides the shares by it.
  run.ZN = static_cast<double>(run.set.NX);

  run.LOGFILE = textio::cut(textio::rtrim(run.ROOTNAME) + "_log.txt", kNameLength);
  const std::string logfile = textio::rtrim(run.LOGFILE);
  run.con.line();
  run.con.line("*** Log file for selection is: ");
  run.con.line(kTen + logfile);
  run.con.line();

  open_for_writing(run.log, logfile);
  // The fixed name is written here, not the full path held in ECOSINFO.
  run.log << "*** SOCP log data extracted from: \n" << kTen << "ecos-info.txt\n\n";
  try {
    copy_solver_figures(run);
    read_proportions(run);
  } catch (...) {
    run.log.flush();  // what was written so far stays in the log
    throw;
  }
  run.log.flush();
}

}  // namespace tavro
