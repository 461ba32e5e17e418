#include "cone/working_set.h"

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>

#include "cone/out_of_memory.h"
#include "cone/vectors.h"

namespace cone {
namespace {

using Vec = std::vector<double>;

// The working set and what is known of C over it.
class WorkingSet {
 public:
  explicit WorkingSet(const ReducedForm& f) : f_(f), pos_(static_cast<size_t>(f.nx), -1) {}

  int size() const { return static_cast<int>(members_.size()); }
  const std::vector<int>& members() const { return members_; }
  bool contains(int k) const { return pos_[k] >= 0; }
  const Eigen::MatrixXd& q() const { return q_; }

  // Adds variables, with their entries of Q = C'C (one C and one C' each).
  void add(const std::vector<int>& fresh) {
    const int old = size(), k = static_cast<int>(fresh.size());
    for (int j : fresh) {
      pos_[j] = static_cast<int>(members_.size());
      members_.push_back(j);
    }
    const double side = old + k;
    Eigen::MatrixXd grown =
        allocating("the working set's matrix", 8.0 * side * side, [&] { return Eigen::MatrixXd(old + k, old + k); });
    grown.topLeftCorner(old, old) = q_;
    Vec unit(static_cast<size_t>(f_.nx), 0.0), cu, qu;
    for (int a = 0; a < k; ++a) {
      unit[fresh[a]] = 1.0;
      f_.apply_c(unit, cu);
      f_.apply_ct(cu, qu);
      unit[fresh[a]] = 0.0;
      for (int b = 0; b < old + k; ++b) {
        grown(b, old + a) = qu[members_[b]];
        grown(old + a, b) = qu[members_[b]];
      }
    }
    q_ = std::move(grown);
  }

 private:
  const ReducedForm& f_;
  std::vector<int> members_;
  std::vector<int> pos_;
  Eigen::MatrixXd q_;
};

// The small problem over the set: variables d_W (x = x0 + d) within
// [0, upper - lower], the other equalities, and the cone compressed to
// (h0, t - R d, sqrt(kappa)) with R'R = C_W'C_W and R't = C_W'e0, so that
// |t - R d|^2 + kappa = |e0 - C_W d|^2. R is the Cholesky factor when C_W has
// full column rank, otherwise the root of the eigenvalues that are not
// zero (then R has fewer rows than the set has variables).
struct Small {
  Problem problem;
  std::vector<int> lo_row, hi_row;  // orthant rows of each member (hi: -1 if none)
  int rows = 0;                     // of R
  Eigen::MatrixXd l;                // Cholesky: R = l'
  Eigen::MatrixXd v;                // otherwise R = diag(root) v'
  Eigen::VectorXd root;
  Eigen::VectorXd t;
  bool cholesky = true;

  // dw = R^+ z (R^+ the pseudo-inverse): C_W dw then has C_W'(C_W dw) = R'z.
  Eigen::VectorXd pseudo_inverse(const Eigen::VectorXd& z) const {
    if (cholesky) return l.transpose().triangularView<Eigen::Upper>().solve(z);
    return v * z.cwiseQuotient(root);
  }
};

bool build_small(const ReducedForm& f, const WorkingSet& w, const Vec& range, const Vec& rhs_o, const Vec& pe,
                 Small& s) {
  const int n = w.size(), no = static_cast<int>(f.orow.size());
  Eigen::VectorXd p(n);
  for (int a = 0; a < n; ++a) p[a] = pe[w.members()[a]];
  Eigen::MatrixXd r;  // R, rows x n
  Eigen::VectorXd t;
  Eigen::LLT<Eigen::MatrixXd> llt(w.q());
  s.cholesky = llt.info() == Eigen::Success;
  if (s.cholesky) {
    s.l = llt.matrixL();
    const double lo = s.l.diagonal().minCoeff(), hi = s.l.diagonal().maxCoeff();
    s.cholesky = lo > 1e-7 * hi;
  }
  if (s.cholesky) {
    r = s.l.transpose();
    t = s.l.triangularView<Eigen::Lower>().solve(p);
  } else {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(w.q());
    if (eig.info() != Eigen::Success) return false;
    const double top = std::max(eig.eigenvalues().maxCoeff(), 0.0);
    std::vector<int> keep;
    for (int i = 0; i < n; ++i)
      if (eig.eigenvalues()[i] > 1e-12 * top) keep.push_back(i);
    if (keep.empty()) return false;
    const int k = static_cast<int>(keep.size());
    s.v.resize(n, k);
    s.root.resize(k);
    for (int i = 0; i < k; ++i) {
      s.v.col(i) = eig.eigenvectors().col(keep[i]);
      s.root[i] = std::sqrt(eig.eigenvalues()[keep[i]]);
    }
    r = s.root.asDiagonal() * s.v.transpose();
    t = (s.v.transpose() * p).cwiseQuotient(s.root);
  }
  s.rows = static_cast<int>(r.rows());
  s.t = t;

  s.problem = Problem{};
  Problem& P = s.problem;
  P.n = n;
  P.c.resize(static_cast<size_t>(n));
  std::vector<Triplet> a, g;
  for (int b = 0; b < n; ++b) {
    const int k = w.members()[b];
    P.c[b] = f.cx[k];
    for (int e = f.ao.colptr[k]; e < f.ao.colptr[k + 1]; ++e) a.push_back({f.ao.rowind[e], b, f.ao.values[e]});
  }
  P.A = from_triplets(no, n, std::move(a));
  P.b = rhs_o;
  s.lo_row.assign(static_cast<size_t>(n), -1);
  s.hi_row.assign(static_cast<size_t>(n), -1);
  int row = 0;
  for (int b = 0; b < n; ++b) {
    s.lo_row[b] = row;
    g.push_back({row++, b, -1.0});
    P.h.push_back(0.0);
    if (std::isfinite(range[w.members()[b]])) {
      s.hi_row[b] = row;
      g.push_back({row++, b, 1.0});
      P.h.push_back(range[w.members()[b]]);
    }
  }
  P.l = row;
  P.h.push_back(f.h0);
  for (int i = 0; i < s.rows; ++i) {
    for (int b = 0; b < n; ++b)
      if (r(i, b) != 0.0) g.push_back({P.l + 1 + i, b, r(i, b)});
    P.h.push_back(t[i]);
  }
  P.h.push_back(0.0);  // sqrt(kappa), set by the caller
  P.G = from_triplets(P.l + s.rows + 2, n, std::move(g));
  P.soc = {s.rows + 2};
  return true;
}

std::vector<int> first_set(const ReducedForm& f, const WorkingSetSettings& ws) {
  // The variables of best objective.
  const int nx = f.nx, no = static_cast<int>(f.orow.size());
  std::vector<int> order(static_cast<size_t>(nx));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f.cx[a] < f.cx[b]; });
  Vec weight(static_cast<size_t>(nx), 0.0);
  double need = 0.0;
  if (no == 1) {
    Vec ax0(1, 0.0);
    f.ao.multiply_add(f.lower, ax0);
    need = ws.first_capacity * std::abs(f.bo[0] - ax0[0]);
    for (int k = 0; k < nx; ++k)
      for (int e = f.ao.colptr[k]; e < f.ao.colptr[k + 1]; ++e) weight[k] = f.ao.values[e];
  }
  std::vector<int> first;
  double capacity = 0.0;
  for (int k : order) {
    const double range = f.upper[k] - f.lower[k];
    if (range == 0.0) continue;
    if (static_cast<int>(first.size()) >= std::min(ws.first_set, nx) && capacity >= need) break;
    first.push_back(k);
    capacity += weight[k] > 0 ? weight[k] * range : 0.0;
    if (static_cast<int>(first.size()) > ws.max_set) break;
  }
  return first;
}

}  // namespace

Result solve_working_set(const Problem& P, const ReducedForm& f, const Settings& settings, const WorkingSetSettings& ws,
                         bool& solved) {
  const auto t0 = std::chrono::steady_clock::now();
  solved = false;
  Result out;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  const int nx = f.nx, no = static_cast<int>(f.orow.size());

  // The base point: every x at its lower bound.
  const Vec x0 = f.lower;
  const Vec gbase = f.g_of(x0);
  Vec e0 = f.h1, tmp(e0.size(), 0.0);
  f.g1x.multiply_add(x0, tmp);
  f.g1g.multiply_add(gbase, tmp);
  for (size_t i = 0; i < e0.size(); ++i) e0[i] -= tmp[i];
  const double ee = dot(e0, e0);
  Vec pe;
  f.apply_ct(e0, pe);
  Vec rhs_o = f.bo, ax0(static_cast<size_t>(no), 0.0);
  f.ao.multiply_add(x0, ax0);
  for (int i = 0; i < no; ++i) rhs_o[i] -= ax0[i];
  Vec range(static_cast<size_t>(nx));
  for (int k = 0; k < nx; ++k) range[k] = f.upper[k] - f.lower[k];

  WorkingSet w(f);
  const std::vector<int> first = first_set(f, ws);
  if (static_cast<int>(first.size()) > ws.max_set) {
    append_line(out.log, "working set: the first set would exceed %d variables", ws.max_set);
    return out;
  }
  w.add(first);

  Settings small_settings = settings;
  small_settings.dense_linear_algebra = true;
  small_settings.verbose_log = false;
  Small s;
  Result r;
  Vec z1, rc, e0perp, u(static_cast<size_t>(nx), 0.0);
  int total_iterations = 0;
  append_line(out.log, "working set over %d bounded and %d dependent variables", nx, f.ng);
  append_line(out.log, "%5s %6s %5s %16s %10s %7s", "round", "set", "iter", "objective", "priced in", "time");
  for (int round = 1;; ++round) {
    if (round > ws.max_rounds) {
      append_line(out.log, "working set: no settlement within %d rounds", ws.max_rounds);
      return out;
    }
    if (!build_small(f, w, range, rhs_o, pe, s)) {
      append_line(out.log, "working set: the set's cone block could not be factored");
      return out;
    }
    // The part of e0 that C_W cannot reach: e0 - C_W R^+ t, of norm sqrt(kappa).
    double kappa_root = 0.0;
    if (ee > 0.0) {
      const Eigen::VectorXd d = s.pseudo_inverse(s.t);
      for (int b = 0; b < w.size(); ++b) u[w.members()[b]] = d[b];
      f.apply_c(u, e0perp);
      for (int b = 0; b < w.size(); ++b) u[w.members()[b]] = 0.0;
      for (size_t i = 0; i < e0perp.size(); ++i) e0perp[i] = e0[i] - e0perp[i];
      kappa_root = std::sqrt(dot(e0perp, e0perp));
      s.problem.h.back() = kappa_root;
    }
    r = solve(s.problem, small_settings);
    total_iterations += r.iterations;
    const bool optimal = r.status == Status::kOptimal;
    if (!optimal && r.status != Status::kPrimalInfeasible) {
      append_line(out.log, "working set: the set's problem ended with status %d (%s)", code(r.status),
                  r.message.c_str());
      return out;
    }
    // Cone duals over the whole space: z1 = C_W R^+ z_vec + z_last e0perp / sqrt(kappa)
    // keeps C_W'z1 = R'z_vec (e0perp is orthogonal to C_W's range), and |z1|
    // is the norm of the set's (z_vec, z_last), so the extended duals stay in
    // the dual cone and keep the set's complementarity.
    const int n = w.size();
    Eigen::VectorXd zvec(s.rows);
    for (int i = 0; i < s.rows; ++i) zvec[i] = r.z[s.problem.l + 1 + i];
    const Eigen::VectorXd dw = s.pseudo_inverse(zvec);
    for (int b = 0; b < n; ++b) u[w.members()[b]] = dw[b];
    f.apply_c(u, z1);
    for (int b = 0; b < n; ++b) u[w.members()[b]] = 0.0;
    if (kappa_root > 0.0) {
      const double along = r.z[s.problem.l + 1 + s.rows] / kappa_root;
      for (size_t i = 0; i < z1.size(); ++i) z1[i] += along * e0perp[i];
    }
    f.apply_ct(z1, rc);
    Vec ay(static_cast<size_t>(nx), 0.0);
    f.ao.multiply_transpose_add(r.y, ay);
    for (int k = 0; k < nx; ++k) rc[k] += ay[k] + (optimal ? f.cx[k] : 0.0);
    // What the variables outside could still gain (optimal), or which of them
    // break the certificate (infeasible).
    std::vector<std::pair<double, int>> entering;
    double gain = 0.0, scale = 0.0;
    for (int k = 0; k < nx; ++k) scale = std::max(scale, std::abs(optimal ? f.cx[k] : rc[k]));
    for (int k = 0; k < nx; ++k) {
      if (w.contains(k) || range[k] == 0.0 || !(rc[k] < 0.0)) continue;
      gain += std::isfinite(range[k]) ? rc[k] * range[k] : -std::numeric_limits<double>::infinity();
      if (rc[k] < -1e-13 * (1.0 + scale)) entering.push_back({rc[k], k});
    }
    const double objective = optimal ? r.primal_objective : 0.0;
    const bool settled = optimal ? !(gain < -ws.improvement_tol * (1.0 + std::abs(objective))) : entering.empty();
    const int add = std::min<int>(static_cast<int>(entering.size()), ws.max_added);
    append_line(out.log, "%5d %6d %5d %+16.9e %10d %7.3f", round, n, r.iterations, objective, settled ? 0 : add,
                elapsed());
    if (settled || add == 0) break;
    if (w.size() + add > ws.max_set) {
      append_line(out.log, "working set: the set would exceed %d variables", ws.max_set);
      return out;
    }
    std::partial_sort(entering.begin(), entering.begin() + add, entering.end());
    std::vector<int> fresh;
    for (int i = 0; i < add; ++i) fresh.push_back(entering[static_cast<size_t>(i)].second);
    w.add(fresh);
  }

  // Extend the small problem's point and duals to the whole problem.
  const bool optimal = r.status == Status::kOptimal;
  const bool certificate = !optimal;
  const int n = w.size();
  out.x.assign(static_cast<size_t>(P.n), 0.0);
  if (!certificate) {  // a certificate of infeasibility has no primal part
    Vec x = x0;
    for (int b = 0; b < n; ++b) x[w.members()[b]] += r.x[b];
    const Vec g = f.g_of(x);
    for (int k = 0; k < nx; ++k) out.x[f.xcol[k]] = x[k];
    for (int t = 0; t < f.ng; ++t) out.x[f.gcol[t]] = g[t];
  }
  out.y.assign(static_cast<size_t>(P.p()), 0.0);
  for (int i = 0; i < no; ++i) out.y[f.orow[i]] = r.y[i];
  {
    Vec yr(static_cast<size_t>(f.ng), 0.0);
    f.g1g.multiply_transpose_add(z1, yr);
    for (double& e : yr) e = -e;
    f.solve_upper_transpose(yr);
    for (int t = 0; t < f.ng; ++t) out.y[f.rrow[t]] = yr[t];
  }
  out.z.assign(static_cast<size_t>(P.m()), 0.0);
  {
    for (int k = 0; k < nx; ++k)
      if (!w.contains(k)) out.z[f.lower_row[k]] = std::max(0.0, rc[k]) / -f.lower_coef[k];
    for (int b = 0; b < n; ++b) {
      const int k = w.members()[b];
      out.z[f.lower_row[k]] = r.z[s.lo_row[b]] / -f.lower_coef[k];
      if (s.hi_row[b] >= 0 && f.upper_row[k] >= 0) out.z[f.upper_row[k]] = r.z[s.hi_row[b]] / f.upper_coef[k];
    }
    out.z[f.cone_row] = r.z[s.problem.l];
    for (int i = 0; i + 1 < f.q; ++i) out.z[f.cone_row + 1 + i] = z1[i];
  }
  out.s = P.h;
  Vec gv(static_cast<size_t>(P.m()), 0.0);
  P.G.multiply_add(out.x, gv);
  for (int i = 0; i < P.m(); ++i) out.s[i] -= gv[i];
  out.primal_objective = dot(P.c, out.x);
  out.dual_objective = -(dot(P.b, out.y) + dot(P.h, out.z));
  out.iterations = total_iterations;
  out.primal_residual = r.primal_residual;
  out.dual_residual = r.dual_residual;
  out.gap = r.gap;
  out.status = r.status;
  out.message = r.message;
  if (optimal) {
    const std::string fault = verify_solution(P, out.x, settings.verify_tol);
    if (!fault.empty()) {
      append_line(out.log, "working set: the extended point fails its check: %s", fault.c_str());
      return out;
    }
    out.message += ", over a working set of " + std::to_string(n) + " variables";
  }
  solved = true;
  out.seconds = elapsed();
  return out;
}

Result solve_any(const Problem& problem, const Settings& settings, const WorkingSetSettings& ws) {
  const auto t0 = std::chrono::steady_clock::now();
  std::string why;
  std::string log;
  std::optional<ReducedForm> form = recognise(problem, &why);
  // A small problem is solved whole: that takes milliseconds and no rounds.
  if (form && problem.n + problem.p() + problem.m() <= ws.solve_whole_up_to) form.reset();
  if (form) {
    bool solved = false;
    Result r = solve_working_set(problem, *form, settings, ws, solved);
    if (solved) return r;
    log = r.log + "solving the whole problem instead\n";
  }
  Result r = solve(problem, settings);
  r.log = log + r.log;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

}  // namespace cone
