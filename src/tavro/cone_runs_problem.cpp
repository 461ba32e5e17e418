#include <cmath>
#include <fstream>
#include <limits>

#include "storage/allocatable_storage.h"
#include "tavro/cone_runs_parts.h"
#include "textio/number_forms.h"
#include "textio/text_error.h"

namespace tavro {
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
  std::string text = "Header line - skipped\n";
  for (int32_t i = 1; i <= nt; ++i) {
    text += textio::int_min(i);
    text += ',' + textio::int_min(FEMALE(i));
    text += ',' + textio::int_min(MALE(i));
    text += ',' + textio::real_min(EBV(i));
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
  if (!out) throw textio::TextError("cannot write file \"" + path + "\"");
}

}  // namespace tavro
