// Benchmarks of the pedigree procedures on simulated populations:
// INBREED1 over deep pedigrees, COANCEST for growing selections in a large
// pedigree, AMATRIX for growing record counts (time and the 8·N² bytes of A).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "pedigree/amatrix.h"
#include "pedigree/coancest.h"
#include "pedigree/inbreed1.h"
#include "simpop/simpop.h"
#include "storage/allocatable_storage.h"

namespace {

// Loads a simulated pedigree of `records` (the last `candidates` the last
// generation) into fresh shared storage sized for census size `nx`.
// `generations` > 0 makes it deep: that many generations of equal size, in
// breeding groups of about 150 records a generation (50 parents each), as a
// multiple-population programme keeps them. Otherwise the simulator's
// default: founders and four generations in one population.
void load(int32_t records, int32_t candidates, int32_t nx, int32_t generations) {
  simpop::Options o;
  o.records = records;
  o.candidates = candidates;
  o.seed = 2026;
  if (generations > 0) {
    o.founders = records / generations;
    o.generation = records / generations;
    o.lines = std::max(1, records / generations / 150);
  }
  const simpop::Population p = simpop::simulate(o);
  storage::release_all();
  storage::storage_setup(records, nx);
  for (int32_t i = 1; i <= records; ++i) {
    storage::FEMALE(i) = p.mother_number[static_cast<size_t>(i - 1)];
    storage::MALE(i) = p.father_number[static_cast<size_t>(i - 1)];
  }
}

void clear_fx(int32_t rows) {
  for (int32_t i = 0; i <= rows; ++i) storage::FX(i) = 0.0;
}

// A deep pedigree: 20 generations of equal size, full-sib families, selfs.
void BM_INBREED1(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  load(n, n / 20, 0, 20);
  for (auto _ : state) {
    state.PauseTiming();
    clear_fx(n);
    state.ResumeTiming();
    pedigree::INBREED1(n, 2 * storage::MAXN);
    benchmark::DoNotOptimize(storage::FX(n));
  }
  double sum = 0;
  for (int32_t i = 1; i <= n; ++i) sum += storage::FX(i) - 1.0;
  state.counters["mean_F"] = sum / n;
  state.SetItemsProcessed(state.iterations() * n);
  storage::release_all();
}
BENCHMARK(BM_INBREED1)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The run's first inbreeding pass happens inside COANCEST: every record and
// every pseudo-offspring is computed afresh each time.
void BM_COANCEST(benchmark::State& state) {
  const int32_t n = 100000;
  const auto selected = static_cast<int32_t>(state.range(0));
  load(n, 2 * selected, selected, 0);
  for (int32_t i = 1; i <= n; ++i) storage::FREQ(i) = 0;
  // Every other candidate of the last generation, one to three copies.
  for (int32_t k = 0; k < selected; ++k) storage::FREQ(n - 2 * k) = static_cast<int16_t>(1 + k % 3);
  double avgc = 0, selc = 0, paic = 0;
  for (auto _ : state) {
    state.PauseTiming();
    clear_fx(storage::MAXN);
    state.ResumeTiming();
    pedigree::COANCEST(n, avgc, selc, paic);
  }
  state.counters["AVGC"] = avgc;
  state.counters["pseudo_rows"] = static_cast<double>(selected) * (selected + 1) / 2;
  storage::release_all();
}
BENCHMARK(BM_COANCEST)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AMATRIX(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  load(n, n / 10, 0, 0);
  storage::A.allocate(n);
  for (auto _ : state) {
    pedigree::AMATRIX(n);
    benchmark::DoNotOptimize(storage::A(n, n));
  }
  state.counters["A_bytes"] = 8.0 * n * n;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(8) * n * n);
  storage::release_all();
}
BENCHMARK(BM_AMATRIX)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
