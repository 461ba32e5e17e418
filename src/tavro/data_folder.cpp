// Step 3 of a run: open the data file, then derive DATADIR (the folder of
// its absolute path) and ROOTNAME (the name as typed, cut before the last "."
// of its file name), which name every file the run generates. Once the
// settings are known, the names the run will write are checked and the
// folders of its work files locked, before anything is written.
#include "tavro/data_folder.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/file_system.h"
#include "tavro/cone_runs.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/text.h"

namespace tavro {

std::string root_name(std::string_view datafile) {
  const std::string typed = textio::rtrim(datafile);
  // Only the file's own name can hold an extension: a "." in a folder (as in
  // ../ped or data.d/ped) would put the results elsewhere under a stray name.
  const size_t slash = typed.rfind(platform::kSeparator);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = typed.rfind('.');
  // No "." in the name, or only one as the name's first character: the whole name.
  if (dot == std::string::npos || dot <= start) return typed;
  return typed.substr(0, dot);
}

std::string data_folder(std::string_view datafile) {
  const platform::PathParts parts = platform::split_path(platform::absolute_path(datafile));
  return textio::rtrim(parts.drive) + textio::rtrim(parts.folder);
}

void open_data_file(Run& run) {
  const std::string name = textio::rtrim(run.set.DATAFILE);
  auto file = std::make_unique<textio::FileSource>(name);
  std::error_code ec;
  // A folder opens as a stream on Linux; it is no data file.
  if (!file->is_open() || std::filesystem::is_directory(name, ec)) {
    run.con.free(textio::FreeLayout().add("*** Sorry ... TAVRO.exe could not find datafile: ").add(name));
    wait_and_return(run);
  }
  run.data = std::move(file);
  run.DATADIR = data_folder(run.set.DATAFILE);
  run.ROOTNAME = root_name(run.set.DATAFILE);
  if (run.interactive) {
    run.con.line();
    run.con.line("*** Note that generated files will all have the root name: " +
                 textio::pad(run.ROOTNAME, kNameLength));
  }
}

namespace {

const char kLockName[] = "tavro.lock";

// The folders whose work files the run uses: the data file's folder always,
// and the current folder for the cone problem and proportions files.
std::vector<std::string> work_folders(const Run& run) {
  std::vector<std::string> folders{textio::rtrim(run.DATADIR)};
  if (run.set.FLAGTYPE == 1) {
    const platform::PathParts parts = platform::split_path(platform::absolute_path(kLockName));
    const std::string here = textio::rtrim(parts.folder);
    if (!platform::same_file(here, folders.front())) folders.push_back(here);
  }
  // One order for every run, so two runs that need the same two folders
  // meet at the first and one of them goes on.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Refuses the run before anything is written: the heading in the free
// layout, then the reason, then the wait-and-return ending.
[[noreturn]] void refuse(Run& run, const std::string& heading, const std::string& subject,
                         const std::vector<std::string>& reasons) {
  run.con.free(textio::FreeLayout().add(heading).add(subject));
  for (const std::string& r : reasons) run.con.line("    " + r);
  wait_and_return(run);
}

}  // namespace

std::vector<std::string> files_to_write(const Run& run) {
  const std::string root = textio::rtrim(run.ROOTNAME);
  std::vector<std::string> names;
  if (run.set.FLAGTYPE != 1) {
    names = {root + "_in.txt", root + "_in.sol"};
  } else {
    const ConeFileNames c = cone_file_names(run.ROOTNAME, run.DATADIR);
    names = {c.socpin, c.socpout, c.ecosinput, c.ecosinfo, c.ecosx, c.ecosy, c.ecosz};
  }
  names.push_back(root + "_log.txt");
  names.push_back(root + (run.set.OUTFORMAT == 1 ? "_solution.csv" : "_solution.txt"));
  return names;
}

std::vector<std::string> solver_paths(const Run& run) {
  if (run.set.FLAGTYPE != 1) return {textio::rtrim(run.ROOTNAME) + "_in.txt"};
  const ConeFileNames c = cone_file_names(run.ROOTNAME, run.DATADIR);
  return {c.socpin, c.socpout, textio::rtrim(run.set.SOLVERDIR) + "ecos-wrapper.exe", c.ecosinput, c.ecosinfo, c.ecosx,
          c.ecosy,  c.ecosz};
}

std::vector<std::string> run_files(const Run& run) {
  std::vector<std::string> names = files_to_write(run);
  for (const std::string& folder : work_folders(run)) names.push_back(folder + kLockName);
  return names;
}

void check_run_files(Run& run) {
  const std::string datafile = textio::rtrim(run.set.DATAFILE);
  const std::string heading = "*** Sorry ... TAVRO.exe cannot use datafile: ";
  for (const std::string& name : files_to_write(run)) {
    if (name.size() > kNameLength)
      refuse(run, heading, datafile,
             {"the name of the file it would write is longer than " + std::to_string(kNameLength) +
                  " characters and would be cut:",
              name});
  }
  run.OWNFILES = run_files(run);
  const std::vector<std::string>& names = run.OWNFILES;
  const std::string cmdfile = run.interactive ? std::string() : textio::rtrim(run.CMDFILE);
  for (size_t i = 0; i < names.size(); ++i) {
    if (platform::same_file(names[i], datafile))
      refuse(run, heading, datafile, {"the file " + names[i] + " that the run writes would replace the data file"});
    if (!cmdfile.empty() && platform::same_file(names[i], cmdfile))
      refuse(run, heading, datafile,
             {"the file " + names[i] + " that the run writes would replace the command file " + cmdfile});
    for (size_t j = i + 1; j < names.size(); ++j) {
      if (platform::same_file(names[i], names[j]))
        refuse(run, heading, datafile, {"two files that the run writes would be one file:", names[i], names[j]});
    }
  }
  // The solvers' arguments are split at blanks, so a path holding one would
  // reach the solver as two arguments.
  for (const std::string& path : solver_paths(run)) {
    if (path.find(' ') != std::string::npos)
      refuse(run, "*** Sorry ... TAVRO.exe cannot pass this path to the solver: ", path,
             {"it holds a blank, and the solver's arguments are separated by blanks"});
  }
  // The cone chain's command line is cut at its length: its last work file
  // would then reach the solver under another name.
  if (run.set.FLAGTYPE == 1) {
    size_t length = 0;
    for (int k = 1; k <= kConeRuns; ++k) {
      const double limit = run.set.C - cone_shift(k);
      if (limit == 0.0) continue;  // refused by the runs themselves
      length = std::max(length, cone_argument_string(run.set.MINFLAG, 1.0 / (limit * 2.0), run.set.NX).size());
    }
    for (const std::string& path : solver_paths(run)) length += 1 + path.size();
    if (length > kCmdLineLength)
      refuse(run, heading, datafile,
             {"the SOCP wrapper's command line would be " + std::to_string(length) +
              " characters long and would be cut at " + std::to_string(kCmdLineLength)});
  }
}

std::vector<platform::FileLock> lock_work_folders(Run& run) {
  std::vector<platform::FileLock> locks;
  const std::string note = platform::absolute_path(run.set.DATAFILE);
  for (const std::string& folder : work_folders(run)) {
    const std::string path = folder + kLockName;
    platform::FileLock lock;
    switch (lock.acquire(path, note)) {
      case platform::FileLock::Outcome::kHeld:
        locks.push_back(std::move(lock));
        continue;
      case platform::FileLock::Outcome::kBusy:
        refuse(
            run, "*** Sorry ... another TAVRO run is using the work files in the folder: ", folder,
            {"the other run's data file: " + (lock.detail().empty() ? std::string("(not known yet)") : lock.detail()),
             "(its lock file: " + path + ")", "Try again when that run has ended."});
      case platform::FileLock::Outcome::kFailed:
        refuse(run, "*** Sorry ... TAVRO.exe cannot create the lock file: ", path, {lock.detail()});
    }
  }
  return locks;
}

}  // namespace tavro
