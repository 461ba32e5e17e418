/*
 * Builds test problems from a simpop pedigree. simulate takes the last `candidates` records as
 * candidates, rescales their values and takes relationships from the tabular relationship table.
 * It then sets C from least_coancestry_found, either as a multiple of it or between it and the top
 * group by value. simulated_population also keeps the full matrix for problem_text.
 * enumerated_best gives brute-force optima that honour fixings, for checking small cases.
 */
#include "quorv/test_population.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>

#include "quorv/heuristic.h"
#include "simpop/simpop.h"
#include "support/tabular_relationship.h"

namespace quorv::sim {

double least_coancestry_found(const Problem& p) {
  const int n = p.n();
  // An NX outside 1..n has no group, and 0 is returned.
  if (p.nx < 1 || p.nx > n) return 0;
  std::vector<char> in(static_cast<size_t>(n), 0);
  std::vector<int> members;
  Eigen::VectorXd ax = Eigen::VectorXd::Zero(n);
  double q = 0;
  // Greedy start: each step adds the candidate whose joining raises x'Ax least, 2·(A x)_j + a_jj.
  for (int k = 0; k < p.nx; ++k) {
    int best = -1;
    for (int j = 0; j < n; ++j)
      if (!in[static_cast<size_t>(j)] && (best < 0 || 2.0 * ax[j] + p.a(j, j) < 2.0 * ax[best] + p.a(best, best)))
        best = j;
    q += 2.0 * ax[best] + p.a(best, best);
    in[static_cast<size_t>(best)] = 1;
    members.push_back(best);
    ax += p.a.col(best);
  }
  // Exchanges: the swap that lowers x'Ax the most, while one does.
  for (bool moved = true; moved;) {
    moved = false;
    // Only swaps lowering x'Ax by more than 1e-12 count, so the loop ends once no swap improves.
    double best_dq = -1e-12;
    size_t out_pos = 0;
    int in_j = -1;
    for (size_t a = 0; a < members.size(); ++a) {
      const int i = members[a];
      for (int j = 0; j < n; ++j) {
        if (in[static_cast<size_t>(j)]) continue;
        // Dropping i changes x'Ax by -2·(A x)_i + a_ii, and then adding j to the reduced group
        // adds 2·((A x)_j - a_ij) + a_jj.
        const double dq = -2.0 * ax[i] + p.a(i, i) + 2.0 * ax[j] + p.a(j, j) - 2.0 * p.a(i, j);
        if (dq < best_dq) {
          best_dq = dq;
          out_pos = a;
          in_j = j;
        }
      }
    }
    if (in_j < 0) break;
    const int i = members[out_pos];
    q += best_dq;
    ax += p.a.col(in_j) - p.a.col(i);
    in[static_cast<size_t>(i)] = 0;
    in[static_cast<size_t>(in_j)] = 1;
    members[out_pos] = in_j;
    moved = true;
  }
  return q;
}

namespace {

// The problem, and the full matrix when `full_a` is given.
Problem simulate(const PopulationOptions& o, Eigen::MatrixXd* full_a) {
  simpop::Options so;
  so.candidates = o.candidates;
  // Ancestors default to twice the candidates, so 20 candidates give 60 records.
  so.records = o.candidates + (o.ancestors > 0 ? o.ancestors : 2 * o.candidates);
  // Founders default to a tenth of the candidates, but at least 3.
  so.founders = o.founders > 0 ? o.founders : std::max(3, o.candidates / 10);
  so.seed = o.seed;
  const simpop::Population sim = simpop::simulate(so);
  const int nt = so.records;
  // A leading 0 entry makes the parent lists 1-based for the table; element shifts its indices by
  // 1 for the same reason.
  std::vector<int32_t> mother(1, 0), father(1, 0);
  mother.insert(mother.end(), sim.mother_number.begin(), sim.mother_number.end());
  father.insert(father.end(), sim.father_number.begin(), sim.father_number.end());
  const auto table = ::testing_support::tabular_relationship(mother, father);
  auto element = [&](int i, int j) { return table[static_cast<size_t>(i + 1)][static_cast<size_t>(j + 1)]; };

  Problem p;
  p.nt = nt;
  p.nx = o.nx;
  // Candidates are the last `candidates` records of the pedigree.
  const int first = nt - o.candidates;
  for (int k = 0; k < o.candidates; ++k) {
    p.record.push_back(first + k + 1);
    // Back to units of the founders' standard deviation around 0, where the
    // gap's scale is the values' spread rather than their mean.
    const float v = sim.records[static_cast<size_t>(first + k)].value;
    // Rounding to float keeps values at the single precision of the problem file.
    p.value.push_back(double(static_cast<float>((v - 100.0f) / 10.0f)));
  }
  p.a.resize(o.candidates, o.candidates);
  for (int i = 0; i < o.candidates; ++i)
    for (int j = 0; j < o.candidates; ++j) p.a(i, j) = element(first + i, first + j);
  if (full_a) {
    full_a->resize(nt, nt);
    for (int i = 0; i < nt; ++i)
      for (int j = 0; j < nt; ++j) (*full_a)(i, j) = element(i, j);
  }

  const double low = least_coancestry_found(p);
  double q = 0;
  // A positive tight_factor sets the limit just above the found least coancestry; 1.002 puts it
  // 0.2% above.
  if (o.tight_factor > 0) {
    q = o.tight_factor * low;
  } else {
    std::vector<int> order(static_cast<size_t>(p.n()));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equal values in index order, so the top group is reproducible.
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return p.value[static_cast<size_t>(x)] > p.value[static_cast<size_t>(y)]; });
    const int top_n = std::min(o.nx, p.n());
    double top = 0;
    for (int x = 0; x < top_n; ++x)
      for (int y = 0; y < top_n; ++y) top += p.a(order[static_cast<size_t>(x)], order[static_cast<size_t>(y)]);
    q = low + o.tightness * (top - low);
  }
  // With NX of 0, C is 0.
  p.c = o.nx > 0 ? q / (2.0 * o.nx * o.nx) : 0.0;
  return p;
}

}  // namespace

Population simulated_population(const PopulationOptions& o) {
  Population pop;
  pop.problem = simulate(o, &pop.full_a);
  return pop;
}

Problem simulated_problem(const PopulationOptions& o) { return simulate(o, nullptr); }

// Fixing 1 forces a candidate in, 0 keeps it out, and -1 leaves it free; the result is -infinity
// when no fitting selection meets the limit. Each subset of the n candidates is one bit mask.
double enumerated_best(const Problem& p, const Fixing& fix) {
  double best = -std::numeric_limits<double>::infinity();
  for (unsigned mask = 0; mask < (1u << p.n()); ++mask) {
    if (__builtin_popcount(mask) != p.nx) continue;
    std::vector<int> s;
    double v = 0;
    bool fits = true;
    for (int i = 0; i < p.n(); ++i) {
      const bool in = mask & (1u << i);
      if ((fix[static_cast<size_t>(i)] == 1 && !in) || (fix[static_cast<size_t>(i)] == 0 && in)) fits = false;
      if (in) {
        s.push_back(i);
        v += p.value[static_cast<size_t>(i)];
      }
    }
    if (fits && selection_quadratic(p, s) <= p.limit()) best = std::max(best, v);
  }
  return best;
}

std::string problem_text(const Problem& p, const Eigen::MatrixXd& full_a) {
  std::string out = "# sim_in.txt - input text file for selection with equal contributions\n";
  char buf[128];
  std::snprintf(buf, sizeof buf, "%12d%12d%24.15E%12d\n", p.nt, p.nx, p.c, p.n());
  out += buf;
  for (int k = 0; k < p.n(); ++k) {
    // Values are written with nine significant digits.
    std::snprintf(buf, sizeof buf, "%12d%15.9G x%d\n", p.record[static_cast<size_t>(k)],
                  p.value[static_cast<size_t>(k)], k);
    out += buf;
  }
  for (int i = 0; i < p.nt; ++i)
    for (int j = i; j < p.nt; ++j) {
      const double v = full_a(i, j);
      if (v != 0.0) {
        std::snprintf(buf, sizeof buf, "%12d%12d%24.15G\n", i + 1, j + 1, v);
        out += buf;
      }
    }
  return out;
}

}  // namespace quorv::sim
