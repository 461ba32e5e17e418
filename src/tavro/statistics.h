// The statistics of the selected group and the ten-line summary.
//
// A record counts as selected when its FREQ is not 0. tally_selected sums the
// census, the unique count and the copy-weighted genetic value and inbreeding
// over records 1..z (FX must hold 1 + inbreeding); summary_lines lays out the
// summary. With no record selected the status number and the two averages
// have no value: their lines give way to one line saying so.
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

}  // namespace tavro
