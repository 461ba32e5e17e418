// Reading a data file and checking its pedigree, on simulated pedigrees of
// 10,000 to 1,000,000 records: both should grow linearly with the records.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/console.h"
#include "simpop/simpop.h"
#include "storage/allocatable_storage.h"
#include "tavro/endings.h"
#include "tavro/stages.h"

namespace {

// The simulated data files, written once into a temporary folder that goes
// away with the program.
class DataFiles {
 public:
  // mkdtemp fills the XXXXXX in place and creates the folder; dir_ is set only when that succeeds,
  // so the destructor removes nothing otherwise.
  DataFiles() {
    std::string templ = (std::filesystem::temp_directory_path() / "tavro-data-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) dir_ = templ;
  }
  ~DataFiles() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  // Each record count is simulated and written once; later calls return the stored path. The
  // reference stays valid because map nodes do not move when others are added.
  const std::string& file(int32_t records) {
    auto it = files_.find(records);
    if (it != files_.end()) return it->second;
    simpop::Options opt;
    opt.records = records;
    opt.candidates = 1000;
    opt.generation = 10000;
    // A fixed seed makes every size the same file from run to run.
    opt.seed = 11;
    const std::string path = dir_ + "/ped" + std::to_string(records) + ".txt";
    std::ofstream out(path, std::ios::binary);
    simpop::write_data_file(simpop::simulate(opt), out, opt);
    return files_.emplace(records, path).first->second;
  }

 private:
  std::string dir_;
  std::map<int32_t, std::string> files_;
};

DataFiles& data_files() {
  static DataFiles files;
  return files;
}

// The window's output goes nowhere; its input is empty.
struct QuietConsole {
  std::istringstream in;
  std::ostringstream out;
  // The console is redirected for as long as this object lives; the destructor restores the
  // standard streams.
  QuietConsole() { platform::Console::get().attach(in, out, false); }
  ~QuietConsole() { platform::Console::get().attach_standard(); }
};

// A fresh Run each time, so every read starts at the file's beginning and includes opening the
// source.
std::unique_ptr<tavro::Run> open_run(const std::string& path, int16_t pchk) {
  auto run = std::make_unique<tavro::Run>(platform::Console::get());
  run->set.DATAFILE = path;
  run->set.NX = 20;
  run->set.PCHK = pchk;
  run->data = std::make_unique<textio::FileSource>(path);
  return run;
}

void BM_ReadAndRecode(benchmark::State& state) {
  const std::string& path = data_files().file(static_cast<int32_t>(state.range(0)));
  QuietConsole quiet;
  for (auto _ : state) {
    // Opening and reading happen inside the timed loop, so they count toward the time.
    auto run = open_run(path, 1);
    tavro::read_data_file(*run);
    tavro::check_pedigree(*run);
    benchmark::DoNotOptimize(storage::MALE(run->NT));
  }
  // Items processed per second then reads as records per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadOnly(benchmark::State& state) {
  const std::string& path = data_files().file(static_cast<int32_t>(state.range(0)));
  QuietConsole quiet;
  for (auto _ : state) {
    auto run = open_run(path, 1);
    tavro::read_data_file(*run);
    benchmark::DoNotOptimize(storage::MAXC(run->NT));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The check alone, on records read once.
void check_only(benchmark::State& state, int16_t pchk) {
  const std::string& path = data_files().file(static_cast<int32_t>(state.range(0)));
  QuietConsole quiet;
  // The file is read once, before timing, so only check_pedigree is timed; it runs again on the
  // same Run in each iteration.
  auto run = open_run(path, pchk);
  tavro::read_data_file(*run);
  for (auto _ : state) {
    tavro::check_pedigree(*run);
    benchmark::DoNotOptimize(storage::MALE(run->NT));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecodeOnly(benchmark::State& state) { check_only(state, 1); }
void BM_QuickCheckOnly(benchmark::State& state) { check_only(state, 0); }

// A multiplier of 10 from 10000 to 1000000 gives the sizes 10000, 100000 and 1000000.
#define SIZES RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadAndRecode)->SIZES;
BENCHMARK(BM_ReadOnly)->SIZES;
BENCHMARK(BM_RecodeOnly)->SIZES;
BENCHMARK(BM_QuickCheckOnly)->SIZES;

}  // namespace

BENCHMARK_MAIN();
