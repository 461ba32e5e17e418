// Test helpers: small simulated pedigrees written as cone problem files, and
// the relationship matrix by the tabular method as an independent reference.
#pragma once
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "filesocp/formulation.h"
#include "simpop/simpop.h"
#include "support/tabular_relationship.h"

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

// A population of the simulator shared by the tests and benchmarks, the last
// `candidates` records its candidates (maxima 1..max_copies); values rounded
// to the 6 decimals that the cone problem file carries. Eight breeding groups,
// founders and one generation before the candidates: candidates are related
// within their group, so that a group coancestry of a few per cent can be met
// and the tests' limits range from infeasible through binding to loose.
inline Pedigree simulate(int records, int candidates, unsigned seed, int max_copies = 4) {
  simpop::Options o;
  o.records = records;
  o.candidates = candidates;
  o.seed = seed;
  o.max_copies = max_copies;
  o.lines = 8;
  o.founders = (records - candidates) / 2;
  o.generation = records - candidates - o.founders;
  const simpop::Population pop = simpop::simulate(o);
  Pedigree p;
  for (size_t k = 0; k < pop.records.size(); ++k)
    p.add(pop.mother_number[k], pop.father_number[k], std::round(static_cast<double>(pop.records[k].value) * 1e6) / 1e6,
          static_cast<long>(pop.records[k].maximum));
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
  return testing_support::tabular_relationship(p.female, p.male);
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
