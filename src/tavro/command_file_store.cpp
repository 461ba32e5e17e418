#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "tavro/command_file_lines.h"
#include "tavro/dialogue_answers.h"
#include "tavro/stages.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {

std::vector<std::string> command_file_lines(const Settings& s) {
  using textio::int_w;
  return {
      textio::rtrim(s.DATAFILE),
      int_w(s.FLAGTYPE, 7) + "       : equal contributions = 0, unequal contributions = 1",
      "Next line should specify drive and folder containing solver application:",
      textio::rtrim(s.SOLVERDIR),
      int_w(s.PCHK, 7) + "       : complete pedigree check = 1, else = 0",
      int_w(s.NX, 12) + "  : census size of selected group",
      textio::exp_13(s.C) + " : maximum group coancestry constraint",
      int_w(s.MINFLAG, 7) + " : no minimum = 0, minimum contribution specified = 1",
      "Next line should specify switches for Quorv solver or rounding method for SOCP",
      s.FLAGTYPE == 1 ? int_w(s.ROUND, 1) : textio::rtrim(s.SWITCHES),
      int_w(s.OUTFORMAT, 7) + " : output as txt = 0, output as csv = 1",
      int_w(s.CLEAN, 7) + " : clean up work files = 1, else = 0",
  };
}

namespace {

// The name under which the answers are stored, read as a free-format text
// except that a "/" is part of the name: it separates folders here, and cut
// at the first "/" an unquoted path would lose the answers or land elsewhere.
std::string read_store_name(Run& run, std::string previous) {
  std::string line;
  while (true) {
    if (!run.con.input().next_line(line))
      throw textio::TextError("end of input while reading the name of the command file (" + run.con.input().where() +
                              ")");
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;  // a line with no value is passed over
    const char first = line[start];
    if (first == '\'' || first == '"') {
      textio::StringSource quoted(line.substr(start), run.con.input().where());
      textio::read_free(quoted, {textio::Item::text(previous, kNameLength)});
      return previous;
    }
    const size_t end = line.find_first_of(" \t,", start);
    const std::string value = line.substr(start, end == std::string::npos ? end : end - start);
    // An empty value before a comma leaves the name as it was.
    return value.empty() ? previous : textio::cut(value, kNameLength);
  }
}

// What the name is among the run's own files that must not be replaced by
// the stored answers, or nullptr when it is none of them.
const char* own_file(const Run& run, const std::string& name) {
  if (platform::same_file(name, textio::rtrim(run.set.DATAFILE))) return "data file";
  if (!textio::rtrim(run.SOLFILE).empty() && platform::same_file(name, textio::rtrim(run.SOLFILE)))
    return "solution file";
  if (!textio::rtrim(run.LOGFILE).empty() && platform::same_file(name, textio::rtrim(run.LOGFILE))) return "log file";
  for (const std::string& file : run.OWNFILES)
    if (platform::same_file(name, file)) return "work file";
  return nullptr;
}

}  // namespace

void store_command_file(Run& run) {
  run.con.line();
  if (!ask_yes_no(run, "Would you like to store your control responses in a command file?(Y/N): ")) return;
  while (true) {
    run.con.prompt("Please specify a name for the file (will be replaced if existing): ");
    run.CMDFILE = read_store_name(run, run.CMDFILE);
    const char* what = own_file(run, textio::rtrim(run.CMDFILE));
    if (what == nullptr) break;
    run.con.line("*** " + textio::rtrim(run.CMDFILE) + " is this run's " + what + "; please give another name");
  }

  const std::string name = textio::rtrim(run.CMDFILE);
  std::ofstream out;
  open_for_writing(out, name);
  for (const std::string& line : command_file_lines(run.set)) out << line << '\n';
  out.flush();
  if (!out) throw textio::TextError("cannot write file \"" + name + "\"");
}

}  // namespace tavro
