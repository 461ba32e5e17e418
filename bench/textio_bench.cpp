// The text layer's hot paths: the free layout of a matrix line of the
// mixed-integer problem file (two integers and a double), the default real
// form of the solution file, and the free-format read of a data record.
#include <benchmark/benchmark.h>

#include <string>

#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"

namespace {

void BM_MatrixLine(benchmark::State& state) {
  int32_t i = 1;
  for (auto _ : state) {
    auto lines = textio::FreeLayout().add(i).add(i + 7).add(0.5 + 1e-9 * i).lines();
    benchmark::DoNotOptimize(lines);
    ++i;
  }
}
BENCHMARK(BM_MatrixLine);

void BM_RealDefault(benchmark::State& state) {
  float v = 0.25f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::real_default(v));
    v += 1e-5f;
  }
}
BENCHMARK(BM_RealDefault);

void BM_ReadDataRecord(benchmark::State& state) {
  const int records = 10000;
  std::string text;
  for (int r = 1; r <= records; ++r)
    text += std::to_string(r) + "\t" + std::to_string(r / 2) + "\t" + std::to_string(r / 3) + "\t12.75\t2\n";
  for (auto _ : state) {
    textio::StringSource src(text);
    std::string id, mother, father;
    float value = 0, maxc = 0;
    for (int r = 0; r < records; ++r)
      textio::read_free(src, {textio::Item::text(id, 256), textio::Item::text(mother, 256),
                              textio::Item::text(father, 256), textio::Item::f32(value), textio::Item::f32(maxc)});
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ReadDataRecord);

}  // namespace

BENCHMARK_MAIN();
