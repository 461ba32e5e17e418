#include "filesocp/formulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "filesocp/out_of_memory.h"
#include "pedigree/inbreed1.h"

namespace filesocp {

std::string obvious_infeasibility(const ConeRecords& r, long nx) {
  long double sum_max = 0, sum_min = 0;
  for (int i = 1; i <= r.count(); ++i) {
    if (r.max[i] <= 0) continue;
    long lo = std::max(0L, r.min[i]);
    if (lo > r.max[i])
      return "record " + std::to_string(i) + " has MIN " + std::to_string(r.min[i]) + " above its MAX " +
             std::to_string(r.max[i]);
    sum_max += r.max[i];
    sum_min += lo;
  }
  if (sum_max < nx)
    return "the maxima add up to " + std::to_string(static_cast<long long>(sum_max)) + ", below the census size " +
           std::to_string(nx);
  if (sum_min > nx)
    return "the minima add up to " + std::to_string(static_cast<long long>(sum_min)) + ", above the census size " +
           std::to_string(nx);
  return {};
}

namespace {

// 1 + inbreeding of the contributors (position k of `rows` at fx[k + 1]), by
// the selection program's own procedure on the contributors' pedigree alone.
std::vector<double> contributor_fx(const ConeRecords& r, const std::vector<int>& rows, const std::vector<int>& row_of) {
  const auto n = static_cast<int32_t>(rows.size());
  std::vector<int32_t> male(rows.size() + 1, 0), female(rows.size() + 1, 0);
  for (int32_t k = 1; k <= n; ++k) {
    const int i = rows[static_cast<size_t>(k - 1)];
    female[k] = row_of[r.female[i]];
    male[k] = row_of[r.male[i]];
  }
  std::vector<double> fx(rows.size() + 1, 0.0);
  pedigree::inbreed_rows(n, n, male.data(), female.data(), fx.data());
  return fx;
}

// `bytes` follows the build: the memory it is about to need in all, for the
// message when an allocation fails.
Formulation build(const ConeRecords& r, long nx, double limit_c, double& bytes) {
  const int nt = r.count();
  // Four index arrays over the records, and the contributors' rows.
  bytes = static_cast<double>(nt + 1) * 17.0;
  Formulation f;
  std::vector<char> needed(static_cast<size_t>(nt) + 1, 0);
  for (int i = nt; i >= 1; --i) {
    if (r.max[i] > 0) needed[i] = 1;
    if (needed[i]) {
      needed[r.female[i]] = 1;
      needed[r.male[i]] = 1;
    }
  }
  needed[0] = 0;
  std::vector<int> gindex(static_cast<size_t>(nt) + 1, -1), xindex(static_cast<size_t>(nt) + 1, -1);
  for (int i = 1; i <= nt; ++i) {
    if (r.max[i] > 0) {
      xindex[i] = static_cast<int>(f.candidates.size());
      f.candidates.push_back(i);
    }
  }
  const int nc = static_cast<int>(f.candidates.size());
  int ng = 0;
  std::vector<int> rows, row_of(static_cast<size_t>(nt) + 1, 0);
  for (int i = 1; i <= nt; ++i)
    if (needed[i]) {
      gindex[i] = nc + ng++;
      rows.push_back(i);
      row_of[i] = ng;
    }
  f.contributors = ng;
  // Per variable: its pedigree and inbreeding, its cost, and the triplets and
  // compressed columns of about five equality and three cone entries.
  bytes += static_cast<double>(nc + ng) * 160.0;
  const std::vector<double> fx = contributor_fx(r, rows, row_of);
  // The group coancestry c'Ac/2 never exceeds half the largest diagonal
  // element of A among the candidates. A limit at or above that cannot bind;
  // taken as it is (C = 1e300) it would put a number of that size into the
  // cone and break the solver's scaling, so twice the bound stands for it.
  double largest_fx = 0.0;
  for (int i : f.candidates) largest_fx = std::max(largest_fx, fx[row_of[i]]);
  f.limit_binds = limit_c < largest_fx / 2.0;
  if (!f.limit_binds) limit_c = largest_fx;

  cone::Problem& P = f.problem;
  const double dnx = static_cast<double>(nx);
  P.n = nc + ng;
  P.c.assign(static_cast<size_t>(P.n), 0.0);
  for (int k = 0; k < nc; ++k) P.c[k] = -r.ebv[f.candidates[k]] / dnx;

  // Equalities: sum x = NX; for each contributor j: g_j - 0.5 sum over its progeny g_i - x_j = 0.
  std::vector<cone::Triplet> a;
  a.reserve(static_cast<size_t>(nc) * 2 + static_cast<size_t>(ng) * 3);
  for (int k = 0; k < nc; ++k) a.push_back({0, k, 1.0});
  for (int i = 1; i <= nt; ++i) {
    if (gindex[i] < 0) continue;
    const int row = 1 + gindex[i] - nc;
    a.push_back({row, gindex[i], 1.0});
    if (xindex[i] >= 0) a.push_back({row, xindex[i], -1.0});
    for (int parent : {r.female[i], r.male[i]})
      if (parent > 0) a.push_back({1 + gindex[parent] - nc, gindex[i], -0.5});
  }
  P.b.assign(static_cast<size_t>(ng) + 1, 0.0);
  P.b[0] = dnx;
  P.A = cone::from_triplets(ng + 1, P.n, std::move(a));

  // Cone rows: the bounds (x <= MAX, -x <= -MIN), then (NX sqrt(2C), sqrt(D_j) g_j).
  std::vector<cone::Triplet> g;
  g.reserve(static_cast<size_t>(nc) * 2 + static_cast<size_t>(ng));
  P.l = 2 * nc;
  P.h.assign(static_cast<size_t>(P.l + 1 + ng), 0.0);
  for (int k = 0; k < nc; ++k) {
    const int i = f.candidates[k];
    g.push_back({k, k, 1.0});
    P.h[k] = static_cast<double>(r.max[i]);
    g.push_back({nc + k, k, -1.0});
    P.h[nc + k] = -static_cast<double>(std::max(0L, r.min[i]));
  }
  P.h[P.l] = dnx * std::sqrt(2.0 * limit_c);
  for (int i = 1; i <= nt; ++i) {
    if (gindex[i] < 0) continue;
    const double d = 1.0 - 0.25 * (fx[row_of[r.female[i]]] + fx[row_of[r.male[i]]]);
    g.push_back({P.l + 1 + gindex[i] - nc, gindex[i], -std::sqrt(d)});
  }
  P.G = cone::from_triplets(P.l + 1 + ng, P.n, std::move(g));
  P.soc = {1 + ng};
  return f;
}

}  // namespace

Formulation formulate(const ConeRecords& r, long nx, double limit_c) {
  double bytes = 0.0;
  try {
    return build(r, nx, limit_c, bytes);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("the conic program of " + std::to_string(r.count()) + " records", bytes);
  }
}

std::vector<double> shares(const Formulation& f, const ConeRecords& r, const std::vector<double>& x) {
  const size_t n = static_cast<size_t>(r.count()) + 1;
  std::vector<double> out;
  try {
    out.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("the shares of " + std::to_string(r.count()) + " records", static_cast<double>(n) * 8.0);
  }
  for (size_t k = 0; k < f.candidates.size(); ++k) {
    const int i = f.candidates[k];
    out[i] = std::clamp(x[k], static_cast<double>(std::max(0L, r.min[i])), static_cast<double>(r.max[i]));
  }
  return out;
}

}  // namespace filesocp
