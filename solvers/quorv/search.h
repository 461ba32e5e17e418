// Best-bound branch and bound for the selection problem.
//
// Contract: search() returns the best selection found (empty when none was)
// and an honest upper bound: no selection of the problem is worth more than
// `bound`, and bound >= the selection's value. The search stops when the gap
// falls to the tolerance, when every node is closed, or at the time or node
// limit. The gap is relative_gap(): (bound - value) / max(|bound|, NX * sd),
// sd being the standard deviation of the candidates' values, so it stays
// meaningful when values are centred on 0.
//
// Besides the relaxation, each node gets a floor of the coancestry of any
// completion (it closes the node or fixes candidates out), classes of
// interchangeable candidates are branched on by how many of each are taken,
// and new selections come from exchanges around every new incumbent and
// from value-ordered dives. Strategy switches these off for comparison; they
// never change the optimum, only how fast it is reached. The incumbent is
// also the relaxation's anchor (relaxation.h): at tight limits its bound
// comes mostly from points between the relaxed point and the incumbent.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "quorv/fixing.h"
#include "quorv/heuristic.h"
#include "quorv/problem.h"

namespace quorv {

struct Strategy {
  // Bound each node's value by the coancestry floor of its completions, and
  // fix out candidates that no completion within the limit can hold.
  bool floor_bound = true;
  bool classes = true;        // branch on classes of interchangeable candidates
  bool neighbourhood = true;  // exchange search and value-ordered dives
  // Called at each branching with the node's fixing and the candidates whose
  // count it branches on (one candidate, or the free members of a class).
  std::function<void(const Fixing&, const std::vector<int>&)> on_branch;
};

struct Limits {
  double seconds = 7200;  // CPU time
  long long nodes = 10000;
  double gap_percent = 0.5;
  // CPU seconds after which the per-candidate perturbation is fitted;
  // negative: once the search has spent about its estimated cost.
  double perturb_after = -1;
  Strategy strategy;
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
  bool matrix_psd = true;  // false: bounds rest on a matrix that is not PSD
  double shift = 0;        // mean diagonal perturbation used by the relaxation
};

double value_spread(const Problem& p);  // NX times the sd of candidate values
double relative_gap(double bound, double value, double spread);

SearchResult search(const Problem& p, const Limits& limits, const std::function<void(const Progress&)>& progress = {},
                    double progress_every_seconds = 5.0);

}  // namespace quorv
