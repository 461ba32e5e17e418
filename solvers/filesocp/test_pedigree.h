// Test helpers: small simulated pedigrees written as cone problem files, and
// the relationship matrix by the tabular method as an independent reference.
#pragma once
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "filesocp/formulation.h"

namespace filesocp_testing {

struct Pedigree {
  std::vector<int> female{0}, male{0};  // index 0 unused
  std::vector<double> ebv{0.0};
  std::vector<long> max{0}, min{0};
  int count() const { return static_cast<int>(ebv.size()) - 1; }
  void add(int f, int m, double value, long mx, long mn = 0) {
    female.push_back(f);
    male.push_back(m);
    ebv.push_back(value);
    max.push_back(mx);
    min.push_back(mn);
  }
};

// Founders, then generations whose parents come from the two latest ones
// (with some selfing and unknown parents); the last `candidates` records
// are candidates with maxima in 1..max_copies.
inline Pedigree simulate(int records, int candidates, unsigned seed, long max_copies = 4) {
  std::mt19937 rng(seed);
  Pedigree p;
  const int founders = std::max(4, records / 10);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<double> bv(static_cast<size_t>(records) + 1, 0.0);
  for (int i = 1; i <= records; ++i) {
    int f = 0, m = 0;
    if (i > founders) {
      const int lo = std::max(1, i - 4 * founders);
      std::uniform_int_distribution<int> pick(lo, i - 1);
      f = pick(rng);
      m = rng() % 20 == 0 ? f : pick(rng);
      if (rng() % 25 == 0) m = 0;
      bv[i] = 0.5 * (bv[f] + bv[m]) + 0.7 * noise(rng);
    } else {
      bv[i] = noise(rng);
    }
    long mx = i > records - candidates ? 1 + static_cast<long>(rng() % max_copies) : 0;
    // Values as the cone problem file carries them (6 decimals).
    p.add(f, m, std::round((bv[i] + 0.5 * noise(rng)) * 1e6) / 1e6, mx);
  }
  return p;
}

inline std::string cone_file_text(const Pedigree& p, bool with_min) {
  std::string out = "Header line - skipped\n";
  char buf[160];
  for (int i = 1; i <= p.count(); ++i) {
    std::snprintf(buf, sizeof buf, "%d,%d,%d,%.6f,%ld", i, p.female[i], p.male[i], p.ebv[i], p.max[i]);
    out += buf;
    if (with_min) out += "," + std::to_string(p.min[i]);
    out += '\n';
  }
  return out;
}

// Dense numerator relationship matrix, records 1..n (row/column 0 unused).
inline std::vector<std::vector<double>> tabular(const Pedigree& p) {
  const int n = p.count();
  std::vector<std::vector<double>> a(static_cast<size_t>(n) + 1, std::vector<double>(static_cast<size_t>(n) + 1, 0.0));
  for (int i = 1; i <= n; ++i) {
    const int f = p.female[i], m = p.male[i];
    for (int j = 1; j < i; ++j) {
      double v = 0.0;
      if (f > 0) v += 0.5 * a[j][f];
      if (m > 0) v += 0.5 * a[j][m];
      a[i][j] = a[j][i] = v;
    }
    a[i][i] = 1.0 + (f > 0 && m > 0 ? 0.5 * a[f][m] : 0.0);
  }
  return a;
}

// Group coancestry c'Ac/2 of shares of nx.
inline double coancestry(const std::vector<std::vector<double>>& a, const std::vector<double>& share, double nx) {
  double sum = 0.0;
  for (size_t i = 1; i < share.size(); ++i) {
    if (share[i] == 0.0) continue;
    for (size_t j = 1; j < share.size(); ++j) sum += share[i] * a[i][j] * share[j];
  }
  return sum / (nx * nx) / 2.0;
}

// The selection problem of a pedigree, as filesocp formulates it.
inline filesocp::Formulation formulate(const Pedigree& p, long nx, double limit_c) {
  filesocp::ConeRecords r;
  r.female = p.female;
  r.male = p.male;
  r.ebv = p.ebv;
  r.max = p.max;
  r.min = p.min;
  return filesocp::formulate(r, nx, limit_c);
}

}  // namespace filesocp_testing
