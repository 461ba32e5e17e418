#include <cmath>
#include <limits>
#include <string>

#include "storage/allocatable_storage.h"
#include "tavro/rounding_parts.h"
#include "tavro/stages.h"
#include "textio/number_forms.h"

namespace tavro {
namespace {

using storage::ARR, storage::DECIMAL, storage::FREQ, storage::INDX, storage::OBS, storage::PROPORTION, storage::WKSP;

// The first rounding of one scaled share: + 0.5, truncated toward zero to 32
// bits (not a number: 0 copies), kept in 16 bits.
int16_t first_rounding(float share, double zn) {
  const double scaled = static_cast<double>(share) * zn + 0.5;
  if (std::isnan(scaled)) return 0;
  int32_t copies;
  if (scaled >= 2147483648.0) {
    copies = std::numeric_limits<int32_t>::max();
  } else if (scaled <= -2147483649.0) {
    copies = std::numeric_limits<int32_t>::min();
  } else {
    copies = static_cast<int32_t>(scaled);
  }
  return static_cast<int16_t>(copies);
}

// Shares that do not add up to NX can ask for more changes than the records
// can take; say how many were left out, on the window and in the log.
void report_left_out(Run& run, int32_t left_out, int32_t wanted, int32_t sum_now) {
  const std::string line1 =
      "*** NOTE: the SOCP shares do not add up to the census size of " + textio::int_min(run.set.NX) + ":";
  const std::string line2 = "    " + textio::int_min(left_out) + " of " + textio::int_min(wanted) +
                            " copy adjustments could not be made; the copies add up to " + textio::int_min(sum_now);
  const std::string line3 = "    (those records keep their first rounding)";
  run.con.line();
  run.con.line(line1);
  run.con.line(line2);
  run.con.line(line3);
  if (run.log.is_open()) run.log << '\n' << line1 << '\n' << line2 << '\n' << line3 << '\n';
}

}  // namespace

void round_contributions(Run& run) {
  const int32_t z = run.NT;
  const int32_t nx = run.set.NX;
  const double zn = run.ZN;
  // 1.0E-5 as held in single precision, divided in double precision.
  const double threshold = static_cast<double>(1.0e-5f) / zn;

  int32_t sumfreq = 0;
  OBS.allocate(1, z);
  for (int32_t i = 1; i <= z; ++i) {
    if (static_cast<double>(std::fabs(PROPORTION(i))) < threshold) PROPORTION(i) = 0.0f;
    FREQ(i) = first_rounding(PROPORTION(i), zn);
    sumfreq += FREQ(i);
    OBS(i) = i;
  }

  if (sumfreq != nx && run.set.ROUND != 0) {
    ARR.allocate(1, z);
    INDX.allocate(1, z);
    WKSP.allocate(1, z);
    DECIMAL.allocate(1, z);
    int32_t left_out = 0;
    if (run.set.ROUND == 1) left_out = rounding_method_1(z, nx, sumfreq);
    if (run.set.ROUND == 2) left_out = rounding_method_2(z, nx, sumfreq);
    if (left_out > 0) {
      int32_t sum_now = 0;
      for (int32_t i = 1; i <= z; ++i) sum_now += FREQ(i);
      report_left_out(run, left_out, nx > sumfreq ? nx - sumfreq : sumfreq - nx, sum_now);
    }
    ARR.release();
    INDX.release();
    WKSP.release();
    DECIMAL.release();
  }
  OBS.release();
}

}  // namespace tavro
