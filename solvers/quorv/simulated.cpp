/*
 * Simulates a pedigree and builds a selection problem from its last generation. Founders get
 * standard normal breeding values, and each later record gets the mean of two parents drawn from
 * the previous generation plus Mendelian noise. The relationship matrix is built over all records
 * by the tabular method, and the candidates' block is copied into the problem. C is placed between
 * a greedy low-coancestry group and the top group by value. simulate_population keeps only the
 * problem, while problem_text needs the full matrix that simulate_full also returns.
 */
#include "quorv/simulated.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace quorv {

Population simulate_full(const PopulationOptions& o) {
  std::mt19937_64 rng(o.seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<int> mother, father;
  std::vector<double> bv;
  for (int i = 0; i < o.founders; ++i) {
    mother.push_back(-1);
    father.push_back(-1);
    bv.push_back(normal(rng));
  }
  int gen_start = 0, gen_size = o.founders;
  for (int g = 0; g < o.generations; ++g) {
    const bool last = g + 1 == o.generations;
    // Intermediate generations hold max(founders, candidates/4) records and the last holds exactly
    // `candidates`; with 100 candidates and 40 founders, each intermediate generation has 40.
    const int size = last ? o.candidates : std::max(o.founders, o.candidates / 4);
    // Parents come only from the previous generation, so the first generation draws among the
    // founders.
    std::uniform_int_distribution<int> pick(gen_start, gen_start + gen_size - 1);
    const int next_start = static_cast<int>(bv.size());
    for (int k = 0; k < size; ++k) {
      int m = pick(rng), f = pick(rng);
      while (f == m && gen_size > 1) f = pick(rng);
      mother.push_back(m);
      father.push_back(f);
      // Mendelian sampling has variance 0.5 relative to the founders' unit variance.
      bv.push_back(0.5 * (bv[static_cast<size_t>(m)] + bv[static_cast<size_t>(f)]) + std::sqrt(0.5) * normal(rng));
    }
    gen_start = next_start;
    gen_size = size;
  }
  const int nt = static_cast<int>(bv.size());
  // Tabular method: parents precede their offspring.
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(nt, nt);
  // Each record's row needs its parents' rows to be complete, so parents must precede offspring;
  // an unknown parent (-1) adds nothing.
  for (int i = 0; i < nt; ++i) {
    const int m = mother[static_cast<size_t>(i)], f = father[static_cast<size_t>(i)];
    for (int j = 0; j < i; ++j) {
      double v = 0;
      if (m >= 0) v += 0.5 * a(j, m);
      if (f >= 0) v += 0.5 * a(j, f);
      a(i, j) = a(j, i) = v;
    }
    // Inbreeding: the diagonal is 1 plus half the parents' relationship, and exactly 1 when a
    // parent is unknown.
    a(i, i) = 1.0 + ((m >= 0 && f >= 0) ? 0.5 * a(m, f) : 0.0);
  }
  Population pop;
  Problem& p = pop.problem;
  p.nt = nt;
  p.nx = o.nx;
  for (int k = 0; k < o.candidates; ++k) {
    // After the loop gen_start is the last generation, so candidate k is record gen_start + k,
    // numbered from 1.
    const int rec = gen_start + k;
    p.record.push_back(rec + 1);
    // The problem file carries single-precision values.
    p.value.push_back(double(float(bv[static_cast<size_t>(rec)])));
  }
  const int n = p.n();
  p.a.resize(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) p.a(i, j) = a(gen_start + i, gen_start + j);
  // Coancestry of the top group by value, and of a greedy low-coancestry group.
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int x, int y) { return p.value[static_cast<size_t>(x)] > p.value[static_cast<size_t>(y)]; });
  // top is x'Ax of the NX most valuable candidates, summed over their block of A.
  double top = 0;
  for (int x = 0; x < o.nx; ++x)
    for (int y = 0; y < o.nx; ++y) top += p.a(order[static_cast<size_t>(x)], order[static_cast<size_t>(y)]);
  std::vector<char> in(static_cast<size_t>(n), 0);
  Eigen::VectorXd ax = Eigen::VectorXd::Zero(n);
  double low = 0;
  for (int k = 0; k < o.nx; ++k) {
    int best = -1;
    double best_add = 1e300;
    for (int j = 0; j < n; ++j) {
      if (in[static_cast<size_t>(j)]) continue;
      // The rise in x'Ax when j joins is 2·(A x)_j + a_jj, where ax holds A x of the group so far.
      const double add = 2.0 * ax[j] + p.a(j, j);
      if (add < best_add) {
        best_add = add;
        best = j;
      }
    }
    in[static_cast<size_t>(best)] = 1;
    low += best_add;
    ax += p.a.col(best);
  }
  const double q = low + o.tightness * (top - low);
  // Tightness 0 gives the greedy group's x'Ax and 1 gives the top group's; C stores that value
  // divided by 2·NX².
  p.c = q / (2.0 * o.nx * o.nx);
  pop.full_a = std::move(a);
  return pop;
}

Problem simulate_population(const PopulationOptions& o) { return simulate_full(o).problem; }

std::string problem_text(const Problem& p, const Eigen::MatrixXd& full_a) {
  std::string out = "# sim_in.txt - input text file for selection with equal contributions\n";
  char buf[128];
  std::snprintf(buf, sizeof buf, "%12d%12d%24.15E%12d\n", p.nt, p.nx, p.c, p.n());
  out += buf;
  for (int k = 0; k < p.n(); ++k) {
    std::snprintf(buf, sizeof buf, "%12d%15.7G x%d\n", p.record[static_cast<size_t>(k)],
                  p.value[static_cast<size_t>(k)], k);
    out += buf;
  }
  // Only nonzero elements of the upper triangle are written, with 1-based record numbers.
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

}  // namespace quorv
