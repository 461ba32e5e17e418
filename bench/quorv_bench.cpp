// Quorv's search on simulated populations with an active coancestry limit:
// time to the default 0.5% gap, and the first feasible selection's quality.
// The tight cases put the limit at 1.002 times the least coancestry that a
// greedy search with exchanges finds, where a breeder asking for a high
// status number lands.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "quorv/classes.h"
#include "quorv/coancestry_floor.h"
#include "quorv/diagonal_shift.h"
#include "quorv/perturbation.h"
#include "quorv/relaxation.h"
#include "quorv/search.h"
#include "quorv/test_population.h"

namespace {

void run_search(benchmark::State& state, const quorv::Problem& p, double gap_percent = 0.5) {
  quorv::Limits limits;  // defaults: 7200 s, 10000 nodes, 0.5 %
  limits.seconds = 120;
  limits.gap_percent = gap_percent;
  quorv::SearchResult r;
  for (auto _ : state) {
    r = quorv::search(p, limits);
    benchmark::DoNotOptimize(r.best.value);
  }
  const double spread = quorv::value_spread(p);
  state.counters["nodes"] = double(r.nodes);
  state.counters["gap_pct"] = 100.0 * r.gap;
  state.counters["objective"] = r.best.value;
  state.counters["bound"] = r.bound;
  state.counters["cpu_s"] = r.seconds;
  state.counters["first_s"] = r.first_seconds;
  state.counters["first_gap_pct"] = 100.0 * quorv::relative_gap(r.bound, r.first_value, spread);
  state.counters["proven"] = r.gap <= limits.gap_percent / 100.0 ? 1 : 0;
}

quorv::sim::PopulationOptions population(const benchmark::State& state) {
  quorv::sim::PopulationOptions o;
  o.candidates = static_cast<int>(state.range(0));
  o.nx = static_cast<int>(state.range(1));
  o.founders = std::max(20, o.candidates / 20);
  o.ancestors = o.candidates;
  return o;
}

void BM_QuorvSearch(benchmark::State& state) {
  quorv::sim::PopulationOptions o = population(state);
  o.tightness = double(state.range(2)) / 100.0;
  run_search(state, quorv::sim::simulated_problem(o));
}

void BM_QuorvTight(benchmark::State& state) {
  quorv::sim::PopulationOptions o = population(state);
  o.tight_factor = 1.002;
  run_search(state, quorv::sim::simulated_problem(o));
}

// The small tight cases proven optimal (-g 0).
void BM_QuorvTightExact(benchmark::State& state) {
  quorv::sim::PopulationOptions o = population(state);
  o.tight_factor = 1.002;
  run_search(state, quorv::sim::simulated_problem(o), 0.0);
}

// Where the root bound stands at a tight limit, and why: the root's bound
// under each tightening (plain relaxation, uniform shift, per-candidate
// perturbation, the same with the root's selection as the anchor it blends
// in, the coancestry floor's knapsack bound, and the floor and the perturbed
// relaxation mixed half and half), each as a gap to the selection the root
// finds; how fractional the perturbed relaxation's point is; how much
// of the selection's coancestry is its diagonal, how much of the diagonal the
// perturbation carries, and x'Ax / limit at the inner solve's point (above 1:
// the interior-point method stopped outside the limit, so the point's dual
// bound is weak).
void BM_QuorvRootBound(benchmark::State& state) {
  quorv::sim::PopulationOptions o = population(state);
  if (state.range(2) > 0)
    o.tightness = double(state.range(2)) / 100.0;
  else
    o.tight_factor = 1.002;
  const quorv::Problem p = quorv::sim::simulated_problem(o);
  const int n = p.n();
  const quorv::Fixing root(static_cast<size_t>(n), -1);
  quorv::Limits limits;
  limits.nodes = 1;
  const quorv::SearchResult first = quorv::search(p, limits);
  const double spread = quorv::value_spread(p);
  auto gap = [&](double b) { return 100.0 * quorv::relative_gap(b, first.best.value, spread); };
  double plain = 0, shifted = 0, perturbed = 0, anchored = 0, floor = 0, half_floor = 0, d_mean = 0;
  quorv::RelaxationResult r;
  Eigen::VectorXd d;
  for (auto _ : state) {
    plain = quorv::Relaxation(p).solve(root, {}).bound;
    shifted = quorv::Relaxation(p, std::max(quorv::diagonal_shift(p.a), 0.0)).solve(root, {}).bound;
    d = quorv::diagonal_perturbation(p.a, Eigen::VectorXd::Ones(n));
    quorv::Relaxation perturbed_relaxation(p, d);
    r = perturbed_relaxation.solve(root, {});
    perturbed = r.bound;
    Eigen::VectorXd anchor = Eigen::VectorXd::Zero(n);
    for (int i : first.best.members) anchor[i] = 1.0;
    perturbed_relaxation.set_anchor(anchor);
    anchored = perturbed_relaxation.solve(root, {}).bound;
    floor = quorv::CoancestryFloor(p).value_bound(root);
    // Half of each off-diagonal relationship moved to a linear floor (the NX - 1
    // least relationships of each candidate): still below x'Ax for every selection.
    quorv::Problem half = p;
    Eigen::VectorXd least(n);
    for (int i = 0; i < n; ++i) {
      std::vector<double> row;
      for (int j = 0; j < n; ++j)
        if (j != i) row.push_back(p.a(i, j));
      const size_t k = static_cast<size_t>(std::min(p.nx - 1, n - 1));
      std::partial_sort(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k), row.end());
      least[i] = 0;
      for (size_t a = 0; a < k; ++a) least[i] += row[a];
    }
    half.a = 0.5 * p.a;
    half.a.diagonal() += 0.5 * (p.a.diagonal() + least);
    half_floor = quorv::Relaxation(half, 0.5 * (p.a.diagonal() + least + d)).solve(root, {}).bound;
    d_mean = d.mean();
    benchmark::DoNotOptimize(half_floor);
  }
  const quorv::Classes classes = quorv::interchangeable_classes(p);
  std::vector<double> mass(classes.members.size(), 0.0);
  int fractional = 0;
  for (int i = 0; i < n; ++i) {
    if (r.x[i] > 0.01 && r.x[i] < 0.99) ++fractional;
    mass[static_cast<size_t>(classes.class_of[static_cast<size_t>(i)])] += r.x[i];
  }
  int fractional_classes = 0;
  for (double m : mass)
    if (std::abs(m - std::round(m)) > 0.01) ++fractional_classes;
  Eigen::VectorXd z = Eigen::VectorXd::Zero(n);
  double diagonal = 0, member_diagonal = 0;
  for (int i : first.best.members) {
    z[i] = 1;
    diagonal += p.a(i, i);
    member_diagonal += d[i];
  }
  state.counters["objective"] = first.best.value;
  state.counters["gap_plain"] = gap(plain);
  state.counters["gap_shift"] = gap(shifted);
  state.counters["gap_perturb"] = gap(perturbed);
  state.counters["gap_anchored"] = gap(anchored);
  state.counters["gap_floor"] = gap(floor);
  state.counters["gap_half_floor"] = gap(half_floor);
  state.counters["frac"] = fractional;
  state.counters["frac_classes"] = fractional_classes;
  state.counters["diag_share"] = diagonal / z.dot(p.a * z);
  state.counters["d_share"] = member_diagonal / diagonal;
  state.counters["d_mean"] = d_mean;
  state.counters["relaxed_q"] = r.x.dot(p.a * r.x) / p.limit();
}

BENCHMARK(BM_QuorvRootBound)
    ->ArgNames({"cand", "nx", "tight"})
    ->Args({300, 30, 0})
    ->Args({1000, 30, 0})
    ->Args({1000, 50, 0})
    ->Args({1000, 30, 50})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_QuorvTightExact)
    ->ArgNames({"cand", "nx"})
    ->Args({40, 10})
    ->Args({40, 30})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_QuorvSearch)
    ->ArgNames({"cand", "nx", "tight"})
    ->Args({100, 10, 50})
    ->Args({300, 20, 50})
    ->Args({1000, 30, 50})
    ->Args({1000, 50, 50})
    ->Args({3000, 50, 50})
    ->Args({3000, 10, 50})
    ->Args({1000, 30, 35})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// NX 50 is more than 40 candidates hold.
BENCHMARK(BM_QuorvTight)
    ->ArgNames({"cand", "nx"})
    ->Args({40, 10})
    ->Args({40, 30})
    ->Args({300, 10})
    ->Args({300, 30})
    ->Args({300, 50})
    ->Args({1000, 10})
    ->Args({1000, 30})
    ->Args({1000, 50})
    ->Args({3000, 10})
    ->Args({3000, 30})
    ->Args({3000, 50})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
