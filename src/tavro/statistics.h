// The statistics of the selected group and the ten-line summary.
//
// A record counts as selected when its FREQ is not 0. tally_selected sums the
// census, the unique count and the copy-weighted genetic value and inbreeding
// over records 1..z (FX must hold 1 + inbreeding); summary_lines lays out the
// summary. With no record selected the status number and the two averages
// have no value: their lines give way to one line saying so.
//
// rounding_note says, after the summary of unequal contributions, when the
// whole copies miss what the shares met: a group coancestry above the limit
// (told as a status number below the minimum when the limit was given as
// one), or copies that do not add up to the census size. It is empty when
// the copies meet both.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

struct GroupStatistics {
  int32_t Z = 0;
  int32_t NUNIQUE = 0;
  int32_t NCENSUS = 0;
  double AVGC = 0.0, SELC = 0.0, PAIC = 0.0;
  double STATNUM = 0.0, GENDIV = 0.0;
  double AVGF = 0.0, AVGEBV = 0.0;
};

// NUNIQUE, NCENSUS, AVGEBV and AVGF of records 1..z from FREQ, EBV and FX.
void tally_selected(int32_t z, GroupStatistics& s);

inline constexpr const char* kNoneSelected = " *** No candidate was selected: no status number or averages to report";

// The summary's lines, without line ends.
std::vector<std::string> summary_lines(const GroupStatistics& s);

// The note's lines, without line ends; the first is empty. `nx` is the census
// size, `c` the coancestry limit and `nsx` the minimum status number it was
// given as (0 when it was given as a coancestry), `round` the rounding method
// used: the closing line's advice to use method 1 is left out after method 1.
std::vector<std::string> rounding_note(int32_t nx, double c, double nsx, int16_t round, const GroupStatistics& s);

}  // namespace tavro
