// The statistics stage: coancestry and inbreeding of the selected group, the
// summary to the window and the log (with the rounding note after it), and
// the log closed.
#include "tavro/statistics.h"

#include <cstdint>
#include <limits>

#include "pedigree/coancest.h"
#include "pedigree/inbreed1.h"
#include "storage/allocatable_storage.h"
#include "tavro/stages.h"
#include "textio/text.h"

namespace tavro {

void group_statistics(Run& run) {
  GroupStatistics s;
  s.Z = run.NT;
  int32_t z = run.NT;
  pedigree::COANCEST(z, s.AVGC, s.SELC, s.PAIC);
  s.STATNUM = 1.0 / (s.AVGC + s.AVGC);
  s.GENDIV = 1.0 - s.AVGC;

  // COANCEST may have grown the pedigree, so MAXN is read only now.
  const int64_t twice = 2 * static_cast<int64_t>(storage::MAXN);
  int32_t work =
      twice > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(twice);
  pedigree::INBREED1(z, work);

  tally_selected(run.NT, s);
  const std::vector<std::string> summary = summary_lines(s);
  for (const auto& l : summary) run.con.line(l);

  run.log << "\n*** Log file for selection is: \n" << std::string(10, ' ') << textio::rtrim(run.LOGFILE) << "\n\n";
  for (const auto& l : summary) run.log << l << '\n';

  // Only the unequal path rounds; there the copies may miss what the shares met.
  if (run.set.FLAGTYPE == 1) {
    for (const auto& l : rounding_note(run.set.NX, run.set.C, run.NSX, run.set.ROUND, s)) {
      run.con.line(l);
      run.log << l << '\n';
    }
  }
  run.log.close();
}

}  // namespace tavro
