// Step 3 of a run: open the data file, then derive DATADIR (the folder of
// its absolute path) and ROOTNAME (the name as typed, cut before its last
// "."), which name every file the run generates.
#include "tavro/data_folder.h"

#include <filesystem>

#include "platform/file_system.h"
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

}  // namespace tavro
