// Quorv's search on simulated populations with an active coancestry limit:
// time to the default 0.5% gap, and the first feasible selection's quality.
#include <benchmark/benchmark.h>

#include "quorv/search.h"
#include "quorv/simulated.h"

namespace {

void BM_QuorvSearch(benchmark::State& state) {
  quorv::PopulationOptions o;
  o.candidates = static_cast<int>(state.range(0));
  o.nx = static_cast<int>(state.range(1));
  o.founders = std::max(20, o.candidates / 20);
  o.generations = 3;
  o.tightness = double(state.range(2)) / 100.0;
  const quorv::Problem p = quorv::simulate_population(o);
  quorv::Limits limits;  // defaults: 7200 s, 10000 nodes, 0.5 %
  limits.seconds = 120;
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

}  // namespace

BENCHMARK_MAIN();
