#include "tavro/data_file_checks.h"

#include <cmath>
#include <sstream>
#include <string>

#include "storage/allocatable_storage.h"
#include "tavro/endings.h"
#include "textio/number_forms.h"
#include "textio/text.h"

namespace tavro {
namespace {

// A Value below this, on a candidate, marks a value the user could not give.
constexpr float kFlaggedValue = -400000000.0f;

// The maxima are singles, so their sum may fall a few units of the last
// digit short of a census that they do reach (ten maxima of 0.7 add up to
// 6.99999988): a census is refused only beyond that.
constexpr double kSumRounding = 1e-6;

std::string record(int32_t i) { return "*** Record " + textio::int_w(i, 12); }

void name_non_finite(Run& run, int32_t i, float v, const char* column) {
  run.con.line(record(i) + " has a value for " + column + " that is not a finite number: " + textio::real_min(v));
}

// A sum of maxima as a user would write it: up to 7 significant digits.
std::string plain(double v) {
  std::ostringstream o;
  o.precision(7);
  o << v;
  return o.str();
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
  double maxima = 0.0;
  for (int32_t i = 1; i <= run.NT; ++i) {
    const float maxc = storage::MAXC(i);
    if (maxc > 0.0f) {
      ++candidates;
      maxima += static_cast<double>(maxc);
    }
  }
  const std::string census = "*** Sorry ... the census size " + std::to_string(nx) + " is more than ";
  if (run.set.FLAGTYPE != 1) {
    if (nx <= candidates) return;
    run.con.line(census + "the " + std::to_string(candidates) + " candidates (records with MaxC > 0)" + in_file);
  } else {
    if (static_cast<double>(nx) <= maxima * (1.0 + kSumRounding)) return;
    run.con.line(census + "the candidates can supply: the maxima of the " + std::to_string(candidates) +
                 " candidates (records with MaxC > 0)" + in_file + " add up to " + plain(maxima));
  }
  prompt_and_stop(run);
}

}  // namespace tavro
