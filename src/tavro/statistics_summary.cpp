// The group's counts and copy-weighted averages, and the summary's layout.
#include "storage/allocatable_storage.h"
#include "tavro/statistics.h"
#include "textio/number_forms.h"

namespace tavro {

// Zeroes its four outputs before summing, so a reused GroupStatistics starts afresh. Any FREQ
// other than 0 counts, a negative one too: FREQ {2, -1} with EBV {4, 1} gives NCENSUS 1, NUNIQUE 2
// and AVGEBV (8 - 1) / 1 = 7.
void tally_selected(int32_t z, GroupStatistics& s) {
  s.NCENSUS = 0;
  s.NUNIQUE = 0;
  s.AVGF = 0.0;
  s.AVGEBV = 0.0;
  for (int32_t i = 1; i <= z; ++i) {
    const int16_t freq = storage::FREQ(i);
    if (freq == 0) continue;
    s.NCENSUS += freq;
    s.NUNIQUE += 1;
    // The value's product is formed in single precision, as the values are.
    const float copies = static_cast<float>(freq);
    s.AVGEBV += static_cast<double>(storage::EBV(i) * copies);
    // FX holds 1 + inbreeding: FX 1.25 and 1.0 with 2 copies each give (0.5 + 0) / 4 = 0.125.
    s.AVGF += static_cast<double>(copies) * (storage::FX(i) - 1.0);
  }
  const double divisor = static_cast<double>(static_cast<float>(s.NCENSUS));
  s.AVGEBV /= divisor;
  s.AVGF /= divisor;
}

std::vector<std::string> summary_lines(const GroupStatistics& s) {
  using textio::exp_13;
  using textio::int_w;
  std::vector<std::string> out = {
      " Total number of identities in pedigree =       " + int_w(s.Z, 10),
      " Number of unique selected individuals =        " + int_w(s.NUNIQUE, 10),
      " Census number of selected group =              " + int_w(s.NCENSUS, 10),
  };
  // Keyed on the census, not the unique count, so copies that cancel to 0 also drop the status
  // number and both averages; the result has 8 lines then, 10 otherwise.
  const bool none = s.NCENSUS == 0;
  if (none) {
    out.push_back(kNoneSelected);
  } else {
    out.push_back(" Status number of selected group =               " + exp_13(s.STATNUM));
  }
  out.push_back(" Group coancestry of selected group =            " + exp_13(s.AVGC));
  out.push_back(" Self coancestry of selected group =             " + exp_13(s.SELC));
  out.push_back(" Pair-wise coancestry of selected group =        " + exp_13(s.PAIC));
  out.push_back(" Proportional gene diversity of selected group = " + exp_13(s.GENDIV));
  if (!none) {
    out.push_back(" Average inbreeding of selected group =          " + exp_13(s.AVGF));
    out.push_back(" Average genetic value of selected group =       " + exp_13(s.AVGEBV));
  }
  return out;
}

}  // namespace tavro
