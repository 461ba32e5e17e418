#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/command_line.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/text.h"

namespace tavro {

namespace {

using textio::Item;

// A value line: the first free-format value; the rest of the line (its comment) is ignored.
void read_value(textio::LineSource& f, Item item) { textio::read_free(f, {item}); }

// A comment line is passed over whatever it holds, but it must be there.
void skip_line(textio::LineSource& f) { textio::read_whole_line(f, 0); }

// The first value of the line just read, as written, for a message.
std::string value_as_written(textio::LineSource& f) {
  std::string line;
  f.backspace();
  f.next_line(line);
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  const size_t end = line.find_first_of(" \t,/", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A census size or coancestry limit of 0 or below would divide by zero or
// pose a meaningless problem: the run ends here rather than in the solver.
void require_positive(Run& run, bool positive, std::string_view what) {
  if (positive) return;
  textio::LineSource& f = *run.cmd;
  const std::string value = value_as_written(f);
  run.con.line("*** Sorry ... the " + std::string(what) + " must be greater than 0: " + f.where() + " gives " + value);
  wait_and_return(run);
}

}  // namespace

void command_file_first_line(Run& run) {
  run.CMDFILE = platform::argument(1, kNameLength);
  const std::string name = textio::rtrim(run.CMDFILE);
  std::error_code ec;
  // A folder opens as a stream here, but is no command file.
  if (!name.empty() && !std::filesystem::is_directory(name, ec)) {
    run.cmd = std::make_unique<textio::FileSource>(name);
  }
  if (!run.cmd || !run.cmd->is_open()) {
    run.cmd.reset();
    run.con.free(textio::FreeLayout().add("Sorry ... TAVRO.exe could not open the command file: ").add(name));
    wait_and_return(run);
  }
  run.set.DATAFILE = textio::rtrim(textio::read_whole_line(*run.cmd, kNameLength));
}

void command_file_settings(Run& run) {
  Settings& s = run.set;
  textio::LineSource& f = *run.cmd;
  read_value(f, Item::i16(s.FLAGTYPE));
  skip_line(f);
  s.SOLVERDIR = textio::rtrim(textio::read_whole_line(f, kFolderLength));
  read_value(f, Item::i16(s.PCHK));
  read_value(f, Item::i32(s.NX));
  require_positive(run, s.NX > 0, "census size");
  read_value(f, Item::f64(s.C));
  require_positive(run, s.C > 0.0, "maximum group coancestry");
  read_value(f, Item::i16(s.MINFLAG));
  skip_line(f);
  // Line 10 is chosen by the same test as the writer's.
  if (s.FLAGTYPE == 1) {
    read_value(f, Item::i16(s.ROUND));
  } else {
    s.SWITCHES = textio::rtrim(textio::read_whole_line(f, kNameLength));
  }
  read_value(f, Item::i16(s.OUTFORMAT));
  read_value(f, Item::i16(s.CLEAN));
}

}  // namespace tavro
