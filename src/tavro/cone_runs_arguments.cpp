#include "tavro/cone_runs_parts.h"
#include "textio/number_forms.h"

namespace tavro {

std::string cone_argument_string(int16_t minflag, double y, int32_t nx) {
  return textio::number_text(minflag) + " " + textio::number_text(y) + " " + textio::number_text(nx);
}

double cone_shift(int k) {
  // The step is the single-precision 1.0E-5, accumulated by repeated addition.
  const double step = static_cast<double>(1.0e-5f);
  double shift = 0.0;
  for (int i = 2; i <= k; ++i) shift += step;
  return shift;
}

}  // namespace tavro
