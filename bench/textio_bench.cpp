// The text layer's hot paths: the free-layout fields of reals, the free
// layout of a matrix line of the mixed-integer problem file (two integers and
// a double), the matrix part of that file as the equal path writes it, the
// default real form of the solution file, and the free-format read of a data
// record.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ostream>
#include <streambuf>
#include <string>

#include "pedigree/amatrix.h"
#include "simpop/simpop.h"
#include "storage/allocatable_storage.h"
#include "tavro/equal_path.h"
#include "textio/free_layout.h"
#include "textio/free_read.h"
#include "textio/number_forms.h"

namespace {

// Relationship-like doubles (sums of powers of 1/2 and their thirds) and
// their single-precision twins, cycled so that no cache of fields helps.
void BM_FreeFieldDouble(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    const double v = std::ldexp(1.0 + k % 977, -(k % 23)) / (1 + k % 3);
    benchmark::DoNotOptimize(textio::free_field(v));
    ++k;
  }
}
BENCHMARK(BM_FreeFieldDouble);

void BM_FreeFieldSingle(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    const auto v = static_cast<float>(std::ldexp(1.0 + k % 977, -(k % 23)) / (1 + k % 3));
    benchmark::DoNotOptimize(textio::free_field(v));
    ++k;
  }
}
BENCHMARK(BM_FreeFieldSingle);

// A stream that counts and drops what it is given: the formatting, not the disk.
class Discard : public std::streambuf {
 public:
  std::streamsize written = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    written += n;
    return n;
  }
  int_type overflow(int_type c) override {
    ++written;
    return traits_type::not_eof(c);
  }
};

// The matrix part of the problem file for the relationship matrix of a
// simulated population of `records` (all of them, as the equal path writes it).
void BM_ProblemFileMatrix(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  simpop::Options o;
  o.records = n;
  o.candidates = n / 10;
  o.seed = 2026;
  const simpop::Population p = simpop::simulate(o);
  storage::release_all();
  storage::storage_setup(n, 1);
  for (int32_t i = 1; i <= n; ++i) {
    storage::FEMALE(i) = p.mother_number[static_cast<size_t>(i - 1)];
    storage::MALE(i) = p.father_number[static_cast<size_t>(i - 1)];
  }
  storage::A.allocate(n);
  pedigree::AMATRIX(n);
  Discard sink;
  std::ostream out(&sink);
  for (auto _ : state) tavro::write_matrix_lines(out, n, "bench_in.txt");
  state.SetBytesProcessed(sink.written);
  state.counters["file_MB"] = static_cast<double>(sink.written) / static_cast<double>(state.iterations()) / 1e6;
  storage::release_all();
}
BENCHMARK(BM_ProblemFileMatrix)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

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
