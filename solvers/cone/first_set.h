// The first working set (working_set.h): the variables of best objective,
// at least `first_set` of them and, for a single equality of positive
// coefficients (a census), enough to meet it `first_capacity` times over.
// More than `max_set` variables come back when the set would exceed it.
#pragma once
#include <vector>

#include "cone/reduced.h"
#include "cone/working_set.h"

namespace cone {

std::vector<int> first_set(const ReducedForm& form, const WorkingSetSettings& ws);

}  // namespace cone
