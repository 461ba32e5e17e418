// The note on rounded copies that miss the coancestry limit or the census size.
// Each line fits in 80 columns, so a window of that width never breaks a figure.
#include "tavro/statistics.h"
#include "textio/number_forms.h"

namespace tavro {

namespace {

// The shares meet the limit only to the solver's tolerance, and shares that
// are whole copies already round to themselves: an excess this small is no
// breach worth a note.
constexpr double kLimitTolerance = 1.0e-6;

}  // namespace

std::vector<std::string> rounding_note(int32_t nx, double c, double nsx, int16_t round, const GroupStatistics& s) {
  using textio::exp_13;
  using textio::int_min;
  std::vector<std::string> out;
  if (s.AVGC > c * (1.0 + kLimitTolerance)) {
    if (nsx > 0.0) {
      out.push_back("    status number of the copies" + exp_13(s.STATNUM) + " is below the minimum" + exp_13(nsx));
    } else {
      out.push_back("    group coancestry of the copies" + exp_13(s.AVGC) + " is above the limit" + exp_13(c));
    }
  }
  if (s.NCENSUS != nx) {
    out.push_back("    the copies add up to " + int_min(s.NCENSUS) + ", not to the census size of " + int_min(nx));
  }
  if (out.empty()) return out;
  out.insert(out.begin(), {"", "*** NOTE: the shares meet the request, but the rounded copies do not:"});
  if (round != 1) out.push_back("    rounding method 1 usually stays closest to the limit and the census size");
  return out;
}

}  // namespace tavro
