#include "simpop/simpop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <ostream>
#include <stdexcept>

namespace simpop {
namespace {

// splitmix64 seeding a xorshift-style generator: small, fast and the same
// everywhere (the standard distributions differ between libraries).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ULL) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Uniform in 0..n-1 (n > 0).
  int32_t below(int32_t n) { return static_cast<int32_t>(uniform() * n); }
  double normal() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u1 = uniform();
    while (u1 <= 0.0) u1 = uniform();
    const double u2 = uniform();
    const double r = std::sqrt(-2.0 * std::log(u1));
    spare_ = r * std::sin(2.0 * std::numbers::pi * u2);
    has_spare_ = true;
    return r * std::cos(2.0 * std::numbers::pi * u2);
  }

 private:
  uint64_t state_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

// Breeding values in units of the founders' genetic standard deviation, put
// on a forest-trait scale (height-like, around 100) only when written.
constexpr double kMean = 100.0;
constexpr double kScale = 10.0;

struct Builder {
  const Options& opt;
  Random rng;
  std::vector<double> bv;
  std::vector<int32_t> mother, father;  // 0-based lists of 1-based numbers
  std::vector<int32_t> line;            // each record's breeding group

  void add(int32_t m, int32_t f, double value, int32_t group) {
    mother.push_back(m);
    father.push_back(f);
    bv.push_back(value);
    line.push_back(group);
  }

  void founders(int32_t count) {
    const int32_t lines = std::max(1, opt.lines);
    for (int32_t i = 0; i < count; ++i) add(0, 0, rng.normal(), i % lines);
  }

  // The best parents among `pool`: the top third by value, at least two where possible.
  std::vector<int32_t> best(std::vector<int32_t> pool) {
    std::sort(pool.begin(), pool.end(),
              [&](int32_t a, int32_t b) { return bv[static_cast<size_t>(a - 1)] > bv[static_cast<size_t>(b - 1)]; });
    const size_t keep = std::max<size_t>(std::min<size_t>(2, pool.size()), pool.size() / 3);
    pool.resize(keep);
    return pool;
  }

  // One generation of `size` progeny bred from rows first..last, shared out
  // among the breeding groups.
  void generation(int32_t first, int32_t last, int32_t size) {
    const int32_t lines = std::max(1, opt.lines);
    std::vector<std::vector<int32_t>> groups(static_cast<size_t>(lines));
    std::vector<int32_t> everyone;
    for (int32_t r = first; r <= last; ++r) {
      groups[static_cast<size_t>(line[static_cast<size_t>(r - 1)])].push_back(r);
      everyone.push_back(r);
    }
    for (int32_t g = 0; g < lines; ++g) {
      const int32_t share = size / lines + (g < size % lines ? 1 : 0);
      // A group with no records in the generation before (a small
      // population) breeds from the whole generation.
      auto& own = groups[static_cast<size_t>(g)];
      if (share > 0) family_block(best(own.empty() ? everyone : own), share, g);
    }
  }

  // `size` progeny of group `group` from the parents in `pool`.
  void family_block(const std::vector<int32_t>& pool, int32_t size, int32_t group) {
    const auto n = static_cast<int32_t>(pool.size());
    int32_t made = 0;
    while (made < size) {
      const int32_t m = pool[static_cast<size_t>(rng.below(n))];
      int32_t f = m;
      if (n > 1 && rng.uniform() >= opt.selfing) {
        while (f == m) f = pool[static_cast<size_t>(rng.below(n))];
      }
      const int32_t family = std::min(size - made, 1 + rng.below(5));
      for (int32_t k = 0; k < family; ++k, ++made) {
        int32_t cm = m, cf = f;
        if (rng.uniform() < opt.one_parent) (rng.uniform() < 0.5 ? cm : cf) = 0;
        const double pm = cm ? bv[static_cast<size_t>(cm - 1)] : 0.0;
        const double pf = cf ? bv[static_cast<size_t>(cf - 1)] : 0.0;
        // Mendelian sampling: variance 1/2 of the founders' with both parents
        // known, 3/4 with one, and the full variance for an unknown pair.
        const int known = (cm != 0) + (cf != 0);
        const double sd = known == 2 ? std::sqrt(0.5) : known == 1 ? std::sqrt(0.75) : 1.0;
        add(cm, cf, 0.5 * (pm + pf) + sd * rng.normal(), group);
      }
    }
  }
};

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

Population simulate(const Options& opt) {
  if (opt.records < 0 || opt.candidates < 0 || opt.candidates > opt.records)
    throw std::invalid_argument("need 0 <= candidates <= records");
  if (opt.lines < 1) throw std::invalid_argument("there must be at least one breeding group");
  if (opt.max_copies < 1) throw std::invalid_argument("the maximum must be at least 1");
  Builder b{opt, Random(opt.seed), {}, {}, {}, {}};
  b.bv.reserve(static_cast<size_t>(opt.records));
  b.mother.reserve(static_cast<size_t>(opt.records));
  b.father.reserve(static_cast<size_t>(opt.records));
  b.line.reserve(static_cast<size_t>(opt.records));

  const int32_t ancestors = opt.records - opt.candidates;
  int32_t nf = opt.founders > 0 ? opt.founders : std::max(2, ancestors / 5);
  nf = std::min(nf, ancestors);
  const int32_t gsize = opt.generation > 0 ? opt.generation : std::max(20, (ancestors - nf + 3) / 4);

  b.founders(nf);
  int32_t first = 1, last = nf;  // the generation the next one is bred from
  while (static_cast<int32_t>(b.bv.size()) < ancestors) {
    const int32_t size = std::min(gsize, ancestors - static_cast<int32_t>(b.bv.size()));
    b.generation(first, last, size);
    first = last + 1;
    last = static_cast<int32_t>(b.bv.size());
  }
  if (ancestors == 0) {
    b.founders(opt.candidates);
  } else {
    b.generation(first, last, opt.candidates);
  }

  Population pop;
  pop.records.resize(b.bv.size());
  pop.mother_number = b.mother;
  pop.father_number = b.father;
  pop.line = b.line;
  for (size_t i = 0; i < b.bv.size(); ++i) {
    Record& r = pop.records[i];
    r.id = std::to_string(i + 1);
    r.mother = std::to_string(b.mother[i]);
    r.father = std::to_string(b.father[i]);
    r.value = static_cast<float>(kMean + kScale * b.bv[i]);
    if (static_cast<int32_t>(i) >= ancestors) {
      r.maximum = static_cast<float>(1 + b.rng.below(opt.max_copies));
      if (opt.minimum && b.rng.uniform() < 0.1) r.minimum = 1.0f;
    }
  }
  return pop;
}

void write_data_file(const Population& pop, std::ostream& out, const Options& opt) {
  const char* sep = opt.csv ? "," : " ";
  out << "Individual" << sep << "Mother" << sep << "Father" << sep << "Value" << sep << "Maximum";
  if (opt.minimum) out << sep << "Minimum";
  out << '\n';
  for (const Record& r : pop.records) {
    out << r.id << sep << r.mother << sep << r.father << sep << number_text(r.value) << sep << number_text(r.maximum);
    if (opt.minimum) out << sep << number_text(r.minimum);
    out << '\n';
  }
}

}  // namespace simpop
