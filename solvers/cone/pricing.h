// Pricing the variables outside a working set (working_set.h): reduced costs
// over all variables from the small problem's duals (one application of C'),
// then what the variables outside could still gain when the small problem is
// optimal, or which of them break its certificate when it is infeasible.
#pragma once
#include <utility>
#include <vector>

#include "cone/ipm.h"
#include "cone/reduced.h"
#include "cone/working_set.h"
#include "cone/working_set_members.h"

namespace cone {

struct Pricing {
  std::vector<double> rc;                        // reduced cost of every x
  std::vector<std::pair<double, int>> entering;  // (reduced cost, variable) of those that price in, unordered
  bool settled = false;                          // the small problem's outcome is the whole problem's
};

// `small` is the small problem's result, `z1` its cone duals over the whole
// cone (extend_solution.h), `range` upper - lower of each x.
Pricing price(const ReducedForm& form, const WorkingSet& set, const std::vector<double>& range, const Result& small,
              const std::vector<double>& z1, const WorkingSetSettings& ws);

}  // namespace cone
