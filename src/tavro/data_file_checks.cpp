#include "tavro/data_file_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "storage/allocatable_storage.h"
#include "tavro/endings.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {
namespace {

// A Value below this, on a candidate, marks a value the user could not give.
constexpr float kFlaggedValue = -400000000.0f;

std::string record(int32_t i) { return "*** Record " + textio::int_w(i, 12); }

void name_non_finite(Run& run, int32_t i, float v, const char* column) {
  run.con.line(record(i) + " has a value for " + column + " that is not a finite number: " + textio::real_min(v));
}

// A maximum as the cone problem file gives it to the solver: cut toward zero
// to a whole number of copies (2.9 gives 2).
int64_t whole_copies(float maxc) {
  const double t = std::trunc(static_cast<double>(maxc));
  return static_cast<int64_t>(std::min(t, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

bool flag_record(Run& run, int32_t i, bool with_minimum) {
  const float ebv = storage::EBV(i);
  const float maxc = storage::MAXC(i);
  bool flagged = false;
  if (maxc > 0.0f && (ebv < kFlaggedValue || std::isnan(ebv))) {
    run.con.line(record(i) + " has a non-numeric value for EBV and MaxC > 0");
    flagged = true;
  } else if (!std::isfinite(ebv)) {
    // Every Value goes into the cone problem file, a candidate's or not.
    name_non_finite(run, i, ebv, "EBV");
    flagged = true;
  }
  if (!std::isfinite(maxc)) {
    name_non_finite(run, i, maxc, "MaxC");
    flagged = true;
  }
  if (with_minimum && !std::isfinite(storage::MINC(i))) {
    name_non_finite(run, i, storage::MINC(i), "MinC");
    flagged = true;
  }
  return flagged;
}

void check_census(Run& run) {
  const int32_t nx = run.set.NX;
  const std::string in_file = " in " + textio::rtrim(run.set.DATAFILE);
  int32_t candidates = 0;
  int64_t maxima = 0;
  for (int32_t i = 1; i <= run.NT; ++i) {
    const float maxc = storage::MAXC(i);
    if (maxc > 0.0f) {
      ++candidates;
      maxima += whole_copies(maxc);
    }
  }
  const std::string census = "*** Sorry ... the census size " + std::to_string(nx) + " is more than ";
  if (run.set.FLAGTYPE != 1) {
    if (nx <= candidates) return;
    run.con.line(census + "the " + std::to_string(candidates) + " candidates (records with MaxC > 0)" + in_file);
  } else {
    if (nx <= maxima) return;
    run.con.line(census + "the candidates can supply: the maxima of the " + std::to_string(candidates) +
                 " candidates (records with MaxC > 0)" + in_file + ", cut to whole copies, add up to " +
                 std::to_string(maxima));
  }
  prompt_and_stop(run);
}

}  // namespace tavro
