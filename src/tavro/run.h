// The state of one selection run, handed to every stage: the settings, the
// files the run holds open, the names it derives and the counts it finds.
// The bulk data lives in the shared storage (storage/allocatable_storage.h).
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tavro/settings.h"
#include "textio/line_source.h"

namespace tavro {

struct Run {
  explicit Run(platform::Console& console) : con(console) {}

  platform::Console& con;   // the text window
  bool interactive = true;  // NARGS == 0
  Settings set;
  double NSX = 0.0;          // the minimum status number typed for the limit; 0 when a coancestry was given
  std::string ANSWER = " ";  // the one-character answer shared by the yes/no questions and the 0/1 choice

  std::string CMDFILE;                       // argument 1, or the name the answers are stored under
  std::unique_ptr<textio::FileSource> cmd;   // the command file, open from step 2
  std::unique_ptr<textio::FileSource> data;  // the data file, open from step 3
  std::string DATADIR;                       // the data file's folder, ending in "/"
  std::string ROOTNAME;                      // the data file's name as typed, cut before its last "."

  int32_t NT = 0;     // records in the data file
  int32_t NCAND = 0;  // candidates (equal contributions)
  double ZN = 0.0;    // NX as a double

  // File names derived by the stages.
  std::string MILPIN, MILPSOL, LOGFILE, SOLFILE;
  std::string SOCPIN, SOCPOUT, ECOSINPUT, ECOSINFO, ECOSX, ECOSY, ECOSZ;
  std::string CMDLINE;
  // Every file the run writes or uses (work, result and lock files), as
  // checked before anything is written; none may be replaced by the stored answers.
  std::vector<std::string> OWNFILES;

  std::ofstream log;       // the log, open from the solver stage to the summary
  std::ofstream solution;  // the solution file, opened at step 9, written at step 11
};

// Opens `path` for writing (created or replaced); a failure throws TextError
// naming the file.
void open_for_writing(std::ofstream& out, const std::string& path);

}  // namespace tavro
