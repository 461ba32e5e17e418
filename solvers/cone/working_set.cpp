/*
 * Runs the working-set rounds. From the base point and a first set, each round compresses the
 * problem onto the set, solves it, derives cone duals, prices every bounded variable and adds up
 * to max_added of those that enter. The rounds end when pricing settles or nothing enters. The
 * point is then extended to the whole problem and, when optimal, verified. Each early return
 * leaves solved false with its reason in the log.
 */
#include "cone/working_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cone/compressed_problem.h"
#include "cone/extend_solution.h"
#include "cone/first_set.h"
#include "cone/pricing.h"
#include "cone/vectors.h"
#include "cone/working_set_members.h"

namespace cone {
namespace {

// The variables that enter next: at most `max_added`, those of most negative reduced cost.
std::vector<int> entering_variables(Pricing& pricing, int add) {
  // Sorts only the first add pairs, in ascending pair order; add must not exceed entering's size,
  // which the clamp in the caller ensures.
  std::partial_sort(pricing.entering.begin(), pricing.entering.begin() + add, pricing.entering.end());
  std::vector<int> fresh;
  for (int i = 0; i < add; ++i) fresh.push_back(pricing.entering[static_cast<size_t>(i)].second);
  return fresh;
}

}  // namespace

Result solve_working_set(const Problem& P, const ReducedForm& f, const Settings& settings, const WorkingSetSettings& ws,
                         bool& solved) {
  const auto t0 = std::chrono::steady_clock::now();
  solved = false;
  Result out;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };

  const BasePoint base = base_point(f);
  WorkingSet w(f);
  const std::vector<int> first = first_set(f, ws);
  if (static_cast<int>(first.size()) > ws.max_set) {
    append_line(out.log, "working set: the first set would exceed %d variables", ws.max_set);
    return out;
  }
  w.add(first);

  Settings small_settings = settings;
  small_settings.dense_linear_algebra = true;
  small_settings.verbose_log = false;
  CompressedProblem s;
  Result r;
  Pricing pricing;
  std::vector<double> z1;
  int total_iterations = 0;
  append_line(out.log, "working set over %d bounded and %d dependent variables", f.nx, f.ng);
  append_line(out.log, "%5s %6s %5s %16s %10s %7s", "round", "set", "iter", "objective", "priced in", "time");
  for (int round = 1;; ++round) {
    if (round > ws.max_rounds) {
      append_line(out.log, "working set: no settlement within %d rounds", ws.max_rounds);
      return out;
    }
    if (!build_compressed(f, w, base, s)) {
      append_line(out.log, "working set: the set's cone block could not be factored");
      return out;
    }
    r = solve(s.problem, small_settings);
    total_iterations += r.iterations;
    const bool optimal = r.status == Status::kOptimal;
    // A primal infeasible set still goes on to pricing, where variables can enter; any other
    // non-optimal status ends the attempt.
    if (!optimal && r.status != Status::kPrimalInfeasible) {
      append_line(out.log, "working set: the set's problem ended with status %d (%s)", code(r.status),
                  r.message.c_str());
      return out;
    }
    cone_duals(w, s, r, z1);
    pricing = price(f, w, base.range, r, z1, ws);
    // For 250 candidates and max_added 100, add is 100. In the log row, a non-optimal round prints
    // 0 as its objective, and a settled round prints 0 as priced in.
    const int add = std::min<int>(static_cast<int>(pricing.entering.size()), ws.max_added);
    append_line(out.log, "%5d %6d %5d %+16.9e %10d %7.3f", round, w.size(), r.iterations,
                optimal ? r.primal_objective : 0.0, pricing.settled ? 0 : add, elapsed());
    if (pricing.settled || add == 0) break;
    if (w.size() + add > ws.max_set) {
      append_line(out.log, "working set: the set would exceed %d variables", ws.max_set);
      return out;
    }
    w.add(entering_variables(pricing, add));
  }

  // r is the last round's result; the statistics below come from it, except iterations, which sum
  // over all rounds.
  extend_solution(P, f, w, s, base, r, z1, pricing.rc, out);
  out.iterations = total_iterations;
  out.primal_residual = r.primal_residual;
  out.dual_residual = r.dual_residual;
  out.gap = r.gap;
  out.status = r.status;
  out.message = r.message;
  // Only an optimal outcome is verified; a final primal infeasible round is returned as solved
  // without the check.
  if (r.status == Status::kOptimal) {
    const std::string fault = verify_solution(P, out.x, settings.verify_tol);
    if (!fault.empty()) {
      append_line(out.log, "working set: the extended point fails its check: %s", fault.c_str());
      return out;
    }
    out.message += ", over a working set of " + std::to_string(w.size()) + " variables";
  }
  solved = true;
  out.seconds = elapsed();
  return out;
}

}  // namespace cone
