// Recognises conic programs whose dense part hides behind a triangular
// system, and gives the linear-time operators of their reduced form.
//
// The shape: variables split into x (each held by simple bounds: orthant rows
// of one entry) and g (all others, absent from the objective); the equality
// rows that touch g are as many as the g and, in the order given, form an
// upper triangular matrix A_Rg with a nonzero diagonal, so that g is a
// function of x; the remaining equality rows touch x only; there is one
// second-order cone, whose first row is a constant. A pedigree's genetic
// contributions have this shape (each record's row ties it to its progeny).
//
// With x = x0 + d (x0 the lower bounds) the cone rows beyond the first are
// s1 = e0 - C d, where C = G1x + G1g Z and Z = -A_Rg^-1 A_Rx is never formed:
// C and C' are applied by one triangular solve each, in time linear in the
// number of nonzeros.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "cone/problem.h"

namespace cone {

struct ReducedForm {
  int nx = 0, ng = 0;
  std::vector<int> xcol, gcol;                 // problem column of each x and each g
  std::vector<double> lower, upper;            // bounds of each x (upper may be +infinity)
  std::vector<int> lower_row, upper_row;       // their orthant rows (upper: -1 if none)
  std::vector<double> lower_coef, upper_coef;  // the rows' coefficients
  std::vector<int> orow, rrow;                 // equality rows: other, triangular (rrow[t] for g t)
  SparseMatrix arg;                            // ng x ng, upper triangular, rows in rrow order
  std::vector<double> diag;                    // its diagonal
  SparseMatrix arx;                            // ng x nx
  SparseMatrix ao;                             // |orow| x nx
  SparseMatrix g1x, g1g;                       // cone rows after the first: (q-1) x nx, (q-1) x ng
  int cone_row = 0, q = 0;                     // first row and size of the cone
  double h0 = 0.0;
  std::vector<double> h1, br, bo, cx;

  // out = C u (u over x, out over the cone rows after the first).
  void apply_c(const std::vector<double>& u, std::vector<double>& out) const;
  // out = C' r.
  void apply_ct(const std::vector<double>& r, std::vector<double>& out) const;
  // g for a given x: the solution of A_Rg g = b_R - A_Rx x.
  std::vector<double> g_of(const std::vector<double>& x) const;
  // In place: v := A_Rg^-1 v and v := A_Rg^-T v.
  void solve_upper(std::vector<double>& v) const;
  void solve_upper_transpose(std::vector<double>& v) const;

 private:
  mutable std::vector<double> scratch_;  // kept between calls: the passes are many
};

// The reduced form, or nothing (and in `why`, the first reason) when the
// problem does not have the shape above.
std::optional<ReducedForm> recognise(const Problem& problem, std::string* why = nullptr);

}  // namespace cone
