/*
 * Prepares and runs the external cone solver chain. It names the work files, writes the problem
 * file from the storage arrays, then calls filesocp.exe up to kConeRuns times with Y = 1 / ((C -
 * shift) * 2). cone_solver_runs checks every shift first, then calls name_cone_files, whose names
 * in Run feed the problem file and the command line. Each run removes the status and proportions
 * files, then judges only what the chain writes: status 0 with proportions returns, -2 retries
 * with the next shift, and any other status ends through failure_ending.
 */
#include "tavro/cone_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "platform/file_system.h"
#include "platform/process.h"
#include "storage/allocatable_storage.h"
#include "tavro/endings.h"
#include "tavro/stages.h"
#include "textio/free_layout.h"
#include "textio/line_source.h"
#include "textio/number_forms.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {

ConeFileNames cone_file_names(std::string_view rootname, std::string_view datadir) {
  // Only the name part: the solver chain's own files go to the current directory.
  const platform::PathParts parts = platform::split_path(platform::absolute_path(textio::rtrim(rootname)));
  const std::string name = textio::rtrim(parts.name);
  const std::string dir = textio::rtrim(datadir);
  // Folder and name are joined as they stand, so DATADIR needs its own trailing separator.
  return {name + "_socp_in.txt", name + "_socp_out.txt", dir + "ecos-input.txt", dir + "ecos-info.txt",
          dir + "ecos-x.txt",    dir + "ecos-y.txt",     dir + "ecos-z.txt"};
}

void name_cone_files(Run& run) {
  const ConeFileNames n = cone_file_names(run.ROOTNAME, run.DATADIR);
  run.SOCPIN = textio::cut(n.socpin, kNameLength);
  run.SOCPOUT = textio::cut(n.socpout, kNameLength);
  run.ECOSINPUT = textio::cut(n.ecosinput, kNameLength);
  run.ECOSINFO = textio::cut(n.ecosinfo, kNameLength);
  run.ECOSX = textio::cut(n.ecosx, kNameLength);
  run.ECOSY = textio::cut(n.ecosy, kNameLength);
  run.ECOSZ = textio::cut(n.ecosz, kNameLength);
}

namespace {

// A bound truncated toward zero to 32 bits; values beyond the range (or not a
// number) cannot be a contribution, so they are held at the range's ends.
int32_t truncated_bound(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

}  // namespace

void write_cone_problem(const std::string& path, int32_t nt, int16_t minflag) {
  using storage::EBV, storage::FEMALE, storage::MALE, storage::MAXC, storage::MINC;
  std::ofstream out;
  open_for_writing(out, path);
  // A fixed header comes first, then one record per data record i from 1 to nt: index, FEMALE,
  // MALE, EBV, MAXC and, with minflag set, MINC.
  std::string text = "Header line - skipped\n";
  for (int32_t i = 1; i <= nt; ++i) {
    text += textio::int_min(i);
    text += ',' + textio::int_min(FEMALE(i));
    text += ',' + textio::int_min(MALE(i));
    text += ',' + textio::real_min(EBV(i));
    // Bounds truncate toward zero: 2.9 gives 2, -0.5 gives 0 and -1.7 gives -1.
    text += ',' + textio::int_min(truncated_bound(MAXC(i)));
    if (minflag != 0) text += ',' + textio::int_min(truncated_bound(MINC(i)));
    text += '\n';
    // Flush in blocks so a large pedigree does not build one huge text.
    if (text.size() > (1u << 16)) {
      out << text;
      text.clear();
    }
  }
  out << text;
  out.flush();
  // A failed write sets the stream's state, which stays set through later writes and the flush, so
  // this one check covers the whole file.
  if (!out) throw textio::TextError("cannot write file \"" + path + "\"");
}

std::string cone_argument_string(int16_t minflag, double y, int32_t nx) {
  return textio::number_text(minflag) + " " + textio::number_text(y) + " " + textio::number_text(nx);
}

double cone_shift(int k) {
  // The step is the single-precision 1.0E-5, accumulated by repeated addition.
  const double step = static_cast<double>(1.0e-5f);
  double shift = 0.0;
  // k = 1 gives 0, and k = 3 adds the step twice. The step itself is 9.999999747378752e-6 in
  // double, not 1e-5.
  for (int i = 2; i <= k; ++i) shift += step;
  return shift;
}

int16_t read_status_record(const std::string& path) {
  textio::FileSource src(path);
  if (!src.is_open()) throw textio::TextError("cannot open the SOCP status file \"" + path + "\"");
  std::string record;
  if (!src.next_line(record)) throw textio::TextError("end of file reading the SOCP status record: " + src.where());
  // Characters 12 to 18 hold the code; blanks there do not count.
  std::string digits;
  // Indexes 11 to 17 are characters 12 to 18. A shorter record gives fewer, so a short record or
  // an all-blank field reads as status 0.
  for (size_t i = 11; i < 18 && i < record.size(); ++i)
    if (record[i] != ' ') digits += record[i];
  if (digits.empty()) return 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  // from_chars takes no leading plus, so it is stepped over; a lone plus leaves first equal to
  // last and is refused.
  if (*first == '+') ++first;
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last || value < std::numeric_limits<int16_t>::min() ||
      value > std::numeric_limits<int16_t>::max())
    throw textio::TextError("the SOCP status code \"" + record.substr(11, 7) + "\" is not an integer: " + src.where());
  return static_cast<int16_t>(value);
}

namespace {

const std::string kTen(10, ' ');

[[noreturn]] void failure_ending(Run& run) {
  run.con.free(textio::FreeLayout().add("******** SOCP run failed -- sorry it didn't work out! ********"));
  prompt_and_stop(run);
}

// C equal to a run's shift leaves no limit to pass (1 / 0): refuse it before
// anything is written or run.
void refuse_unusable_limit(Run& run) {
  for (int k = 1; k <= kConeRuns; ++k) {
    const double shift = cone_shift(k);
    // All five shifts are checked before anything is written. With C equal to cone_shift(3), run 3
    // would divide by zero.
    if (run.set.C - shift != 0.0) continue;
    run.con.line();
    run.con.line("*** The coancestry limit C =" + textio::exp_13(run.set.C) + " cannot be passed to the SOCP wrapper:");
    run.con.line("    on run " + std::to_string(k) + " C less its shift of" + textio::exp_13(shift) + " is zero");
    failure_ending(run);
  }
}

// A status message ends the pending line and leaves an empty line before itself.
void status_message(Run& run, const std::string& text) {
  run.con.line();
  run.con.line();
  run.con.line(text);
}

bool missing_or_empty(const std::string& path) {
  struct stat st {};
  // A failed stat counts as missing; a file of size 0 holds no answer either.
  return ::stat(path.c_str(), &st) != 0 || st.st_size == 0;
}

// An earlier run's status file or proportions, left in place, would be read
// back as this run's answer when the solver chain writes nothing.
void remove_earlier_answer(Run& run, const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
  // errno is read into why before any console output, which could change it. A file that is
  // already gone (ENOENT) is not a failure.
  const std::string why = std::strerror(errno);
  run.con.line();
  run.con.line("*** The file " + path + " from an earlier run cannot be removed: " + why);
  failure_ending(run);
}

}  // namespace

void cone_solver_runs(Run& run) {
  // The limit check comes before naming and writing, so a refused C leaves no problem file behind.
  refuse_unusable_limit(run);

  name_cone_files(run);
  run.con.line("*** The file for input into SOCP wrapper is: ");
  run.con.line(kTen + textio::rtrim(run.SOCPIN));
  write_cone_problem(textio::rtrim(run.SOCPIN), run.NT, run.set.MINFLAG);

  const std::string solverdir = textio::rtrim(run.set.SOLVERDIR);
  const std::string solverprog = solverdir + "filesocp.exe";

  const std::string ecosinfo = textio::rtrim(run.ECOSINFO);
  const std::string socpout = textio::rtrim(run.SOCPOUT);
  for (int k = 1; k <= kConeRuns; ++k) {
    remove_earlier_answer(run, ecosinfo);
    remove_earlier_answer(run, socpout);
    // With C = 0.05, run 1 passes Y = 1 / (0.05 * 2) = 10 and run 2 about 10.002. C itself is
    // never changed.
    const double y = 1.0 / ((run.set.C - cone_shift(k)) * 2.0);
    run.set.SWITCHES = textio::cut(cone_argument_string(run.set.MINFLAG, y, run.set.NX), kNameLength);
    // The command line holds eleven arguments: three switches, the two problem files, the wrapper
    // program and the five ECOS files. So SOCPOUT is the fifth and ECOSINFO the eighth.
    run.CMDLINE = textio::cut(
        textio::rtrim(run.set.SWITCHES) + " " + textio::rtrim(run.SOCPIN) + " " + textio::rtrim(run.SOCPOUT) + " " +
            solverdir + "ecos-wrapper.exe " + textio::rtrim(run.ECOSINPUT) + " " + textio::rtrim(run.ECOSINFO) + " " +
            textio::rtrim(run.ECOSX) + " " + textio::rtrim(run.ECOSY) + " " + textio::rtrim(run.ECOSZ),
        kCmdLineLength);

    run.con.line();
    run.con.line("*** Command line for SOCP wrapper:");
    run.con.line("    " + solverprog + " " + textio::rtrim(run.CMDLINE));
    run.con.line();
    run.con.prompt("*** Making external call to SOCP wrapper ... ");

    int16_t res = static_cast<int16_t>(platform::run_program(solverprog, textio::rtrim(run.CMDLINE)));
    // Only -1 is taken as a failure to start. Any other return, such as the test script's exit
    // status 3, leaves the decision to the status record.
    if (res == -1) {
      run.con.free(textio::FreeLayout().add("    SOCP run failed"));
      run.con.wait_and_stop();
    }

    // The status file was removed before the call, so a missing or empty one means this run wrote
    // none.
    if (missing_or_empty(ecosinfo)) {
      status_message(run, "*** the SOCP wrapper left no status record in " + ecosinfo);
      failure_ending(run);
    }
    res = read_status_record(ecosinfo);
    switch (res) {
      case 0:
        // Success needs a non-empty proportions file as well. On return the prompt line stays open
        // for cone_solver_results to finish.
        if (!missing_or_empty(socpout)) return;
        status_message(run, "*** the SOCP wrapper reported success but wrote no proportions to " + socpout);
        break;
      case 1:
        status_message(run, "*** solver reports problem is primal-infeasible");
        break;
      case 2:
        status_message(run, "*** solver reports problem is dual-infeasible");
        break;
      case -1:
        status_message(run, "*** NOTE: ECOS indicates problem reached maximum iterations - PLEASE CHECK!!");
        break;
      case -2:
        status_message(run, "*** solver indicates problem encountered a numerical problem[search direction]");
        // -2 retries with the next shift while runs remain; on run 5 it ends like the other codes.
        if (k < kConeRuns) {
          run.con.line("    -- the solver will be invoked again with a tiny change in the GC constraint");
          continue;
        }
        break;
      case -3:
        status_message(run, "*** solver indicates problem encountered a numerical problem[exterior]");
        break;
      case -7:
        status_message(run, "*** solver indicates an unknown problem ");
        break;
      default:
        break;  // no message of its own: the failure text continues the pending line
    }
    failure_ending(run);
  }
}

}  // namespace tavro
