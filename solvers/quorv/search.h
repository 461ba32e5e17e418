// Best-bound branch and bound for the selection problem.
//
// Contract: search() returns the best selection found (empty when none was)
// and an honest upper bound: no selection of the problem is worth more than
// `bound`, and bound >= the selection's value. The search stops when the gap
// falls to the tolerance, when every node is closed, or at the time or node
// limit. The gap is relative_gap(): (bound - value) / max(|bound|, NX * sd),
// sd being the standard deviation of the candidates' values, so it stays
// meaningful when values are centred on 0.
#pragma once
#include <functional>
#include <string>

#include "quorv/heuristic.h"
#include "quorv/problem.h"

namespace quorv {

struct Limits {
  double seconds = 7200;  // CPU time
  long long nodes = 10000;
  double gap_percent = 0.5;
  // CPU seconds after which the per-candidate perturbation is fitted;
  // negative: once the search has spent about its estimated cost.
  double perturb_after = -1;
};

enum class Stop { Proven, GapReached, TimeLimit, NodeLimit };

struct Progress {
  long long nodes = 0;
  long long open = 0;
  double best = 0;  // value of the incumbent (meaningless without one)
  bool has_best = false;
  double bound = 0;
  double gap = 0;  // as a fraction
  double seconds = 0;
};

struct SearchResult {
  Selection best;  // empty members: no feasible selection found
  double bound = 0;
  double gap = 0;  // fraction; infinity without a selection
  long long nodes = 0;
  Stop stop = Stop::Proven;
  double seconds = 0;
  double first_seconds = -1;  // CPU time at the first feasible selection
  double first_value = 0;
  bool matrix_psd = true;                                    // false: bounds rest on a matrix that is not PSD
  double shift = 0;                                          // mean diagonal perturbation used by the relaxation
  long long inner_iterations = 0, rounds = 0, work_sum = 0;  // effort, summed over nodes
};

double value_spread(const Problem& p);  // NX times the sd of candidate values
double relative_gap(double bound, double value, double spread);

SearchResult search(const Problem& p, const Limits& limits, const std::function<void(const Progress&)>& progress = {},
                    double progress_every_seconds = 5.0);

}  // namespace quorv
