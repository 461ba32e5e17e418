/*
 * Tests a conic problem for the reduced shape and builds its ReducedForm. recognise() sorts
 * columns into bounded x and dependent g, reads each x's bounds from its orthant rows, and splits
 * the equalities into triangular and other rows. It then cuts A and the cone's trailing rows into
 * the blocks arg, arx, ao, g1x and g1g. The first failed test returns at once, with its reason in
 * why. The operators below use only those blocks, and apply_c and apply_ct share scratch_.
 */
#include "cone/reduced.h"

#include <cmath>
#include <limits>

namespace cone {
namespace {

std::optional<ReducedForm> refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

std::optional<ReducedForm> recognise(const Problem& P, std::string* why) {
  if (!P.check().empty()) return refuse(why, "malformed problem");
  if (P.soc.size() != 1) return refuse(why, "not exactly one second-order cone");
  ReducedForm f;
  // The cone occupies G rows l to l+q-1: cone_row is its first row, which must stay constant, and
  // the q-1 rows after it become g1x, g1g and h1.
  f.cone_row = P.l;
  f.q = P.soc[0];
  if (f.q < 2) return refuse(why, "cone of size below 2");

  // x: the columns held by orthant rows, each row one entry.
  std::vector<int> row_entries(static_cast<size_t>(P.l), 0);
  // A column becomes x the first time it has an entry in an orthant row (row < l), numbered in
  // column order; columns with no such entry become g in the pass below.
  std::vector<int> xindex(static_cast<size_t>(P.n), -1), gindex(static_cast<size_t>(P.n), -1);
  for (int j = 0; j < P.n; ++j)
    for (int k = P.G.colptr[j]; k < P.G.colptr[j + 1]; ++k) {
      const int r = P.G.rowind[k];
      if (r == f.cone_row) return refuse(why, "the cone's first row is not a constant");
      if (r < P.l) {
        ++row_entries[r];
        if (xindex[j] < 0) {
          xindex[j] = f.nx++;
          f.xcol.push_back(j);
        }
      }
    }
  // Each orthant row must hold exactly one entry, so that it bounds a single x; a row with none or
  // with two is refused.
  for (int r = 0; r < P.l; ++r)
    if (row_entries[r] != 1) return refuse(why, "an orthant row is not a simple bound");
  for (int j = 0; j < P.n; ++j)
    if (xindex[j] < 0) {
      if (P.c[j] != 0.0) return refuse(why, "a dependent variable has an objective coefficient");
      gindex[j] = f.ng++;
      f.gcol.push_back(j);
    }
  if (f.nx == 0 || f.ng == 0) return refuse(why, "no bounded or no dependent variables");

  const double inf = std::numeric_limits<double>::infinity();
  f.lower.assign(static_cast<size_t>(f.nx), -inf);
  f.upper.assign(static_cast<size_t>(f.nx), inf);
  f.lower_row.assign(static_cast<size_t>(f.nx), -1);
  f.upper_row.assign(static_cast<size_t>(f.nx), -1);
  f.lower_coef.assign(static_cast<size_t>(f.nx), 0.0);
  f.upper_coef.assign(static_cast<size_t>(f.nx), 0.0);
  f.cx.resize(static_cast<size_t>(f.nx));
  for (int k = 0; k < f.nx; ++k) {
    const int j = f.xcol[k];
    f.cx[k] = P.c[j];
    for (int e = P.G.colptr[j]; e < P.G.colptr[j + 1]; ++e) {
      const int r = P.G.rowind[e];
      if (r >= P.l) continue;
      const double a = P.G.values[e];
      // A row reads a x <= h_r, and a negative a flips it to x >= h_r/a. For example, a = -1 with
      // h_r = 0 gives a lower bound of 0, and a = 1 with h_r = 1 gives an upper bound of 1.
      if (a < 0.0) {
        if (f.lower_row[k] >= 0) return refuse(why, "a variable has two lower bounds");
        f.lower_row[k] = r;
        f.lower_coef[k] = a;
        f.lower[k] = P.h[r] / a;
      } else if (a > 0.0) {
        if (f.upper_row[k] >= 0) return refuse(why, "a variable has two upper bounds");
        f.upper_row[k] = r;
        f.upper_coef[k] = a;
        f.upper[k] = P.h[r] / a;
      } else {
        return refuse(why, "a bound row has a zero coefficient");
      }
    }
    // A lower bound is required; a missing upper bound stays +infinity.
    if (f.lower_row[k] < 0) return refuse(why, "a bounded variable has no lower bound");
    if (f.upper[k] < f.lower[k]) return refuse(why, "a variable's bounds cross");
  }

  // Equality rows: those touching g are triangular, the others touch x only.
  std::vector<char> touches_g(static_cast<size_t>(P.p()), 0);
  // Rows that any g touches are triangular; rrow and orow keep the problem's row order, and that
  // order against gcol's must make the block upper triangular.
  for (int j : f.gcol)
    for (int k = P.A.colptr[j]; k < P.A.colptr[j + 1]; ++k) touches_g[P.A.rowind[k]] = 1;
  std::vector<int> rindex(static_cast<size_t>(P.p()), -1), oindex(static_cast<size_t>(P.p()), -1);
  for (int i = 0; i < P.p(); ++i) {
    if (touches_g[i]) {
      rindex[i] = static_cast<int>(f.rrow.size());
      f.rrow.push_back(i);
    } else {
      oindex[i] = static_cast<int>(f.orow.size());
      f.orow.push_back(i);
    }
  }
  if (static_cast<int>(f.rrow.size()) != f.ng)
    return refuse(why, "the dependent variables are not determined by as many equalities");

  std::vector<Triplet> arg, arx, ao, g1x, g1g;
  f.diag.assign(static_cast<size_t>(f.ng), 0.0);
  for (int j = 0; j < P.n; ++j) {
    for (int k = P.A.colptr[j]; k < P.A.colptr[j + 1]; ++k) {
      const int i = P.A.rowind[k];
      const double a = P.A.values[k];
      // For g t, an entry in triangular row r needs r <= t: r == t adds into diag, so repeated
      // entries sum, and r < t goes to the strictly upper arg. Entries of x columns go to arx or
      // ao by the kind of their row.
      if (gindex[j] >= 0) {
        const int t = gindex[j], r = rindex[i];
        if (r > t) return refuse(why, "the dependent block is not upper triangular");
        if (r == t)
          f.diag[t] += a;
        else
          arg.push_back({r, t, a});
      } else if (rindex[i] >= 0) {
        arx.push_back({rindex[i], xindex[j], a});
      } else {
        ao.push_back({oindex[i], xindex[j], a});
      }
    }
    for (int k = P.G.colptr[j]; k < P.G.colptr[j + 1]; ++k) {
      // Row 0 of g1x and g1g is the G row right after cone_row; orthant rows give r < 0 and are
      // skipped.
      const int r = P.G.rowind[k] - f.cone_row - 1;
      if (r < 0) continue;
      if (gindex[j] >= 0)
        g1g.push_back({r, gindex[j], P.G.values[k]});
      else
        g1x.push_back({r, xindex[j], P.G.values[k]});
    }
  }
  for (double d : f.diag)
    if (d == 0.0 || !std::isfinite(d)) return refuse(why, "the dependent block has a zero pivot");
  const int no = static_cast<int>(f.orow.size());
  f.arg = from_triplets(f.ng, f.ng, std::move(arg));
  f.arx = from_triplets(f.ng, f.nx, std::move(arx));
  f.ao = from_triplets(no, f.nx, std::move(ao));
  f.g1x = from_triplets(f.q - 1, f.nx, std::move(g1x));
  f.g1g = from_triplets(f.q - 1, f.ng, std::move(g1g));
  f.h0 = P.h[f.cone_row];
  f.h1.assign(P.h.begin() + f.cone_row + 1, P.h.begin() + f.cone_row + f.q);
  for (int i : f.rrow) f.br.push_back(P.b[i]);
  for (int i : f.orow) f.bo.push_back(P.b[i]);
  return f;
}

// Back substitution by columns: from the last g down, v[t] is final once divided by its pivot, and
// column t of arg, whose rows all lie above t, then updates the earlier entries. A zero vt skips
// that column.
void ReducedForm::solve_upper(std::vector<double>& v) const {
  for (int t = ng - 1; t >= 0; --t) {
    const double vt = v[t] / diag[t];
    v[t] = vt;
    if (vt == 0.0) continue;
    for (int k = arg.colptr[t]; k < arg.colptr[t + 1]; ++k) v[arg.rowind[k]] -= arg.values[k] * vt;
  }
}

// Forward substitution: row t of A_Rg' is column t of arg, whose rows all lie before t, so the
// entries it reads are already solved.
void ReducedForm::solve_upper_transpose(std::vector<double>& v) const {
  for (int t = 0; t < ng; ++t) {
    double sum = v[t];
    for (int k = arg.colptr[t]; k < arg.colptr[t + 1]; ++k) sum -= arg.values[k] * v[arg.rowind[k]];
    v[t] = sum / diag[t];
  }
}

// v = -A_Rx u, then A_Rg^-1 v gives Z u without forming Z, and out = G1x u + G1g Z u.
void ReducedForm::apply_c(const std::vector<double>& u, std::vector<double>& out) const {
  std::vector<double>& v = scratch_;
  v.assign(static_cast<size_t>(ng), 0.0);
  arx.multiply_add(u, v);
  for (double& e : v) e = -e;
  solve_upper(v);
  out.assign(static_cast<size_t>(q - 1), 0.0);
  g1x.multiply_add(u, out);
  g1g.multiply_add(v, out);
}

// Runs apply_c's steps transposed and in reverse: out = G1x' r, then w = -A_Rg^-T G1g' r, then out
// += A_Rx' w.
void ReducedForm::apply_ct(const std::vector<double>& r, std::vector<double>& out) const {
  out.assign(static_cast<size_t>(nx), 0.0);
  g1x.multiply_transpose_add(r, out);
  std::vector<double>& w = scratch_;
  w.assign(static_cast<size_t>(ng), 0.0);
  g1g.multiply_transpose_add(r, w);
  solve_upper_transpose(w);
  for (double& e : w) e = -e;
  arx.multiply_transpose_add(w, out);
}

std::vector<double> ReducedForm::g_of(const std::vector<double>& x) const {
  std::vector<double> g = br;
  std::vector<double> ax(static_cast<size_t>(ng), 0.0);
  arx.multiply_add(x, ax);
  for (int t = 0; t < ng; ++t) g[t] -= ax[t];
  solve_upper(g);
  return g;
}

}  // namespace cone
