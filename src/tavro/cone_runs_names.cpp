/*
 * Stores the seven work-file names into the run, each cut to kNameLength. The two problem files
 * are named from the file-name part of ROOTNAME in the current directory. The five ECOS files go
 * under DATADIR.
 */
#include "platform/file_system.h"
#include "tavro/cone_runs_parts.h"
#include "textio/text.h"

namespace tavro {

void name_cone_files(Run& run) {
  // Only the name part: the solver chain's own files go to the current directory.
  const platform::PathParts parts = platform::split_path(platform::absolute_path(textio::rtrim(run.ROOTNAME)));
  const std::string name = textio::rtrim(parts.name);
  run.SOCPIN = textio::cut(name + "_socp_in.txt", kNameLength);
  run.SOCPOUT = textio::cut(name + "_socp_out.txt", kNameLength);
  // DATADIR is joined without a separator, so it must end in one.
  const std::string dir = textio::rtrim(run.DATADIR);
  run.ECOSINPUT = textio::cut(dir + "ecos-input.txt", kNameLength);
  run.ECOSINFO = textio::cut(dir + "ecos-info.txt", kNameLength);
  run.ECOSX = textio::cut(dir + "ecos-x.txt", kNameLength);
  run.ECOSY = textio::cut(dir + "ecos-y.txt", kNameLength);
  run.ECOSZ = textio::cut(dir + "ecos-z.txt", kNameLength);
}

}  // namespace tavro
