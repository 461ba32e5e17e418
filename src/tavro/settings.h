// The settings of one run, filled by the dialogue or the command file before
// the records are read (CLEAN also at the end of an interactive run), and
// read by every later stage. Texts are held without their padding.
#pragma once
#include <cstdint>
#include <string>

namespace tavro {

struct Settings {
  std::string DATAFILE;   // 256: the data file's name as typed
  int16_t FLAGTYPE = 0;   // 1 unequal contributions, anything else equal
  std::string SOLVERDIR;  // 260: joined to a solver's name with nothing between
  int16_t PCHK = 0;       // 0 quick check, else recode and verify
  int32_t NX = 0;         // census size of the selected group
  double C = 0.0;         // maximum group coancestry
  int16_t MINFLAG = 0;    // the data file carries a Minimum column
  int16_t ROUND = 0;      // 0 default rounding, 1 Method 1, 2 Method 2
  std::string SWITCHES;   // 256: extra switches of the mixed-integer solver
  int16_t OUTFORMAT = 0;  // 1 comma-separated solution file
  int16_t CLEAN = 0;      // 1 delete the work files at the end
};

inline constexpr size_t kNameLength = 256;
inline constexpr size_t kFolderLength = 260;
inline constexpr size_t kCmdLineLength = 2048;

}  // namespace tavro
