// The solution file: named and opened after the solver branch, written once
// FREQ is final, one line per data record in one of six layouts.
#include <cmath>
#include <cstdint>
#include <limits>

#include "storage/allocatable_storage.h"
#include "tavro/settings.h"
#include "tavro/stages.h"
#include "textio/number_forms.h"
#include "textio/text.h"
#include "textio/text_error.h"

namespace tavro {
namespace {

// A bound written as an integer: truncated toward zero, kept within 32 bits
// (a not-a-number bound has no integer value and is written as 0).
int32_t bound(float v) {
  // A NaN has no integer value, so it is written as 0. Other values are truncated in double
  // precision and clamped to the int32 ends. For example, 2.9 gives 2, -0.5 gives 0 and 3.0E9
  // gives 2147483647.
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

// The three layout choices give six layouts: four for unequal contributions (csv or text, with or
// without Min) and two for equal ones, where with_min is ignored.
struct Variant {
  bool unequal;
  bool csv;
  bool with_min;
};

const char* header(const Variant& v) {
  if (v.unequal) {
    if (v.csv) {
      return v.with_min ? "Individual,Female,Male,EBV,Freq,Proportion,Max,Min"
                        : "Individual,Female,Male,EBV,Freq,Proportion,Max";
    }
    // The text headers end with a blank, but the comma-separated headers do not.
    return v.with_min ? "Individual Female  Male    EBV Freq    Proportion  Max Min "
                      : "Individual Female  Male    EBV Freq    Proportion  Max ";
  }
  return v.csv ? "Individual,Female,Male,EBV,Freq,Max" : "Individual   Female  Male    EBV    Freq    Max ";
}

// Fields are appended in header order: the IDs (trailing blanks trimmed), EBV, Freq, then
// Proportion only for unequal, Max, and Min only for unequal with MINFLAG. Text records use fixed
// widths for the integers (7 for Freq, 12 for Max and Min), while csv records use the shortest
// forms.
void append_record(std::string& out, const Variant& v, int32_t i) {
  const char sep = v.csv ? ',' : ' ';
  out += textio::rtrim(storage::INDID(i));
  out += sep;
  out += textio::rtrim(storage::FEMALEID(i));
  out += sep;
  out += textio::rtrim(storage::MALEID(i));
  out += sep;
  if (v.csv) {
    out += textio::real_min(storage::EBV(i));
    out += sep;
    out += textio::int_min(storage::FREQ(i));
    if (v.unequal) {
      out += sep;
      out += textio::real_min(storage::PROPORTION(i));
    }
    out += sep;
    out += textio::int_min(bound(storage::MAXC(i)));
    if (v.unequal && v.with_min) {
      out += sep;
      out += textio::int_min(bound(storage::MINC(i)));
    }
    if (!v.unequal) out += sep;  // the equal layout ends its records with a comma
  } else {
    out += textio::real_default(storage::EBV(i));
    out += sep;
    out += textio::int_w(storage::FREQ(i), 7);
    if (v.unequal) {
      out += sep;
      out += textio::real_default(storage::PROPORTION(i));
    }
    out += sep;
    out += textio::int_w(bound(storage::MAXC(i)), 12);
    if (v.unequal && v.with_min) {
      out += sep;
      out += textio::int_w(bound(storage::MINC(i)), 12);
    }
  }
  out += '\n';
}

}  // namespace

void open_solution_file(Run& run) {
  // Only OUTFORMAT 1 gives a .csv name; every other value gives .txt.
  const std::string suffix = run.set.OUTFORMAT == 1 ? "_solution.csv" : "_solution.txt";
  // The derived name is cut to kNameLength, 256 characters.
  run.SOLFILE = textio::cut(textio::rtrim(run.ROOTNAME) + suffix, kNameLength);
  const std::string solfile = textio::rtrim(run.SOLFILE);
  run.con.line("*** Solution file is: ");
  run.con.line(std::string(10, ' ') + solfile);
  run.con.line();
  // Opening truncates at once, so an earlier solution file is emptied here at step 9, before
  // write_solution_file fills it.
  open_for_writing(run.solution, solfile);
}

void write_solution_file(Run& run) {
  const Variant v{run.set.FLAGTYPE == 1, run.set.OUTFORMAT == 1, run.set.MINFLAG != 0};
  // The whole file is built in one string and written with a single write call.
  std::string buf = header(v);
  buf += '\n';
  for (int32_t i = 1; i <= run.NT; ++i) append_record(buf, v, i);
  run.solution.write(buf.data(), static_cast<std::streamsize>(buf.size()));
  // The stream is closed before its state is checked, so that a failure while flushing the
  // buffered data also raises the TextError below.
  run.solution.close();
  if (run.solution.fail()) throw textio::TextError("cannot write file \"" + textio::rtrim(run.SOLFILE) + "\"");
}

}  // namespace tavro
