// Whole runs of the unequal-contribution solver chain (filesocp.exe, which
// formulates, runs ecos-wrapper.exe and writes the proportions) on simulated
// pedigrees of 1,000 to 1,000,000 records (one population, and one of 20
// breeding groups, the third argument), NX = 100 and a coancestry limit
// at three quarters of the coancestry of the best selection without it, so that the
// limit binds. Counters: solver iterations, the objective (the negated
// average genetic value) and the wrapper's own time. CONE_BENCH_KEEP=<folder>
// copies each case's cone problem file there, for runs of the programs by hand.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.h"
#include "simpop/simpop.h"

namespace {

constexpr long kNX = 100;

// The programs of this build (every program lands in one folder).
std::string bin_dir() { return TAVRO_BIN_DIR; }

struct Case {
  std::string dir;
  std::string limit;            // status-number form 1/(2C)
  double free_objective = 0.0;  // the best objective without the limit
};

// One temporary folder for all cases, removed at exit.
class Workspace {
 public:
  Workspace() {
    std::string templ = (std::filesystem::temp_directory_path() / "tavro-cone-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) != nullptr) dir_ = templ;
  }
  ~Workspace() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const Case& get(int records, int candidates, int lines) {
    auto key = std::make_tuple(records, candidates, lines);
    auto it = cases_.find(key);
    if (it == cases_.end()) it = cases_.emplace(key, make(records, candidates, lines)).first;
    return it->second;
  }

 private:
  Case make(int records, int candidates, int lines) {
    simpop::Options o;
    o.lines = lines;
    o.records = records;
    o.candidates = candidates;
    o.seed = 20260 + static_cast<uint64_t>(records);
    simpop::Population pop = simpop::simulate(o);
    Case c;
    c.dir = dir_ + "/" + std::to_string(records) + "-" + std::to_string(lines);
    std::filesystem::create_directories(c.dir);
    std::ofstream out(c.dir + "/b_socp_in.txt");
    out << "Header line - skipped\n";
    const int n = static_cast<int>(pop.records.size());
    std::vector<double> ebv(static_cast<size_t>(n) + 1);
    std::vector<long> mx(static_cast<size_t>(n) + 1);
    char buf[128];
    for (int i = 1; i <= n; ++i) {
      const simpop::Record& r = pop.records[static_cast<size_t>(i - 1)];
      ebv[i] = r.value;
      mx[i] = static_cast<long>(r.maximum);
      std::snprintf(buf, sizeof buf, "%d,%d,%d,%.6f,%ld\n", i, pop.mother_number[i - 1], pop.father_number[i - 1],
                    static_cast<double>(r.value), mx[i]);
      out << buf;
    }
    // The best selection without the limit, and its coancestry c'Ac/2 = y'Dy/2
    // through y = T'c (inbreeding ignored in D, which only raises the figure).
    std::vector<int> order;
    for (int i = 1; i <= n; ++i)
      if (mx[i] > 0) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return ebv[a] > ebv[b]; });
    std::vector<double> y(static_cast<size_t>(n) + 1, 0.0);
    long left = kNX;
    for (int i : order) {
      long take = std::min(left, mx[i]);
      y[i] = static_cast<double>(take) / kNX;
      c.free_objective -= ebv[i] * static_cast<double>(take) / kNX;
      left -= take;
    }
    double theta = 0.0;
    for (int i = n; i >= 1; --i) {
      int f = pop.mother_number[i - 1], m = pop.father_number[i - 1];
      double d = 1.0 - 0.25 * ((f > 0) + (m > 0));
      theta += d * y[i] * y[i] / 2.0;
      if (f > 0) y[f] += 0.5 * y[i];
      if (m > 0) y[m] += 0.5 * y[i];
    }
    std::snprintf(buf, sizeof buf, "%.15f", 1.0 / (2.0 * 0.75 * theta));
    c.limit = buf;
    return c;
  }
  std::string dir_;
  std::map<std::tuple<int, int, int>, Case> cases_;
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

double key_value(const std::string& info, const std::string& key) {
  size_t at = info.find("\n" + key + " = ");
  return at == std::string::npos ? -1.0 : std::stod(info.substr(at + key.size() + 4));
}

void BM_FilesocpWholeRun(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const int candidates = static_cast<int>(state.range(1));
  const int lines = static_cast<int>(state.range(2));
  const Case& c = workspace().get(records, candidates, lines);
  const std::string bin = bin_dir(), d = c.dir;
  const std::vector<std::string> argv{bin + "/filesocp.exe",
                                      "0",
                                      c.limit,
                                      std::to_string(kNX),
                                      d + "/b_socp_in.txt",
                                      d + "/b_socp_out.txt",
                                      bin + "/ecos-wrapper.exe",
                                      d + "/ecos-input.txt",
                                      d + "/ecos-info.txt",
                                      d + "/ecos-x.txt",
                                      d + "/ecos-y.txt",
                                      d + "/ecos-z.txt"};
  if (const char* keep = std::getenv("CONE_BENCH_KEEP")) {
    std::filesystem::copy(
        d + "/b_socp_in.txt",
        std::string(keep) + "/" + std::to_string(records) + "-" + std::to_string(lines) + "_socp_in.txt",
        std::filesystem::copy_options::overwrite_existing);
    std::fprintf(stderr, "limit %s\n", c.limit.c_str());
  }
  for (auto _ : state) {
    const platform::ChildOutcome run = platform::run_child(argv);
    if (!run.started || run.signalled || run.code != 0) {
      std::ifstream failed(d + "/ecos-info.txt");
      std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(failed), {}).c_str());
      state.SkipWithError("filesocp.exe failed");
      break;
    }
  }
  std::ifstream in(d + "/ecos-info.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string info = text.str();
  state.counters["iterations"] = key_value(info, "iteration");
  state.counters["objective"] = key_value(info, "primal objective");
  state.counters["free_objective"] = c.free_objective;
  state.counters["wrapper_s"] = key_value(info, "ttotal");
}

BENCHMARK(BM_FilesocpWholeRun)
    ->ArgsProduct({{1000}, {300}, {1, 20}})
    ->ArgsProduct({{15000}, {3000}, {1, 20}})
    ->ArgsProduct({{100000}, {20000}, {1, 20}})
    ->ArgsProduct({{1000000}, {200000}, {1, 20}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
