// Quorv's search on simulated populations with an active coancestry limit:
// time to the default 0.5% gap, and the first feasible selection's quality.
// The tight cases put the limit at 1.002 times the least coancestry that a
// greedy search with exchanges finds, where a breeder asking for a high
// status number lands.
#include <benchmark/benchmark.h>

#include <algorithm>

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
